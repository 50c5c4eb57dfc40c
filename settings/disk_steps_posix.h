#pragma once
// The steps of the settings engine that reach the disk, told to an observer
// before each is made: a test's recorder, or one that makes a step fail as
// a failing disk would. The engine counts what it reads and writes beside.

#include <cerrno>
#include <cstdint>
#include <string>

enum class DiskStep {
  kUnnamedFileMade,     // a new file made without a name (O_TMPFILE)
  kReplacementFlushed,  // a new file's data flushed
  kFileReplaced,        // ... and renamed over the file (or given its free name)
  kJournalWritten,      // a journal's text written
  kJournalFlushed,      // ... flushed
  kJournalNamed,        // ... and given its name
  kFolderFlushed,       // the folder flushed
  kJournalJudged,       // a journal found beside the file judged, before a replay
  kFileWritten,         // the file written in place
  kFileFlushed,         // ... and flushed
  kJournalRemoved,
  kFolderListed,  // the folder listed for killed writers' files
  kDebrisOpened,  // a file named as a killed writer's opened, to see whether it is one
};

class DiskObserver {
 public:
  virtual ~DiskObserver() = default;
  /// Told before `step` is made on the file named `name` in the settings
  /// file's folder. An error number makes the step fail with it, unmade; 0
  /// lets it be made.
  virtual int Before(DiskStep step, const std::string& name) = 0;
};

/// What a store's files have read and written so far.
struct IniFileTraffic {
  std::uint64_t bytes_read = 0;
  std::uint64_t bytes_written = 0;
  std::uint64_t replacements = 0;  // files renamed over the settings file (or created)
  std::uint64_t in_place_writes = 0;
};

/// The observer of a store (none: every step is made) and its traffic.
struct Disk {
  DiskObserver* observer = nullptr;
  IniFileTraffic traffic;

  /// Whether `step` may be made; false with errno set when the observer
  /// fails it.
  bool Allows(DiskStep step, const std::string& name) {
    const int error = observer ? observer->Before(step, name) : 0;
    if (error != 0) errno = error;
    return error == 0;
  }
};
