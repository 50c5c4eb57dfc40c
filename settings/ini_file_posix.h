#pragma once
// The settings file on Linux: its values read from one parsed copy per path
// and store, and each write a locked, atomic change of the file. Why each
// rule is as it is: docs/settings-engine.md.
//
// Promised:
//  - a read is answered from the copy while the file is the same (device,
//    inode, size, modification and change times); every write of the store
//    is in the copy as it returns;
//  - a write that returns true is in the file; one that returns false left
//    the file as it was (or, for an in-place write that failed halfway, a
//    journal that the next start settles);
//  - a file of one name is replaced by a new, flushed file renamed over it;
//    a file of several names is written in place behind its journal
//    ".NAME.journal", so the names stay one file;
//  - a write waits for the file's lock at most kLockWaitLimit per file and
//    store; then a file of one name is written without it, one of several
//    names not at all;
//  - in a folder that others may write, only files of the running user or
//    of the folder's owner are used (MayTrust), and only a journal of the
//    file's owner that nobody else may write is replayed;
//  - a store that only reads (kReadOnly) changes nothing on disk;
//  - UTF-16 files (with a mark) keep their encoding; values are UTF-8.
// Not promised: a change by a program that takes no lock, of the same size,
// within one time stamp tick of this store's own write, may go unseen.
// Nothing here throws; out of memory counts as a failure.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "settings/disk_steps_posix.h"

/// How a store may treat the file's folder.
enum class IniAccess {
  kSettle,    // a start's: settles a journal and sweeps debris before a read
  kReadOnly,  // changes nothing: a journal's text is worked out in memory
};

/// The settings files of one store, one object per path.
class IniFiles {
 public:
  /// `observer`, which outlives the store, is told of every step that
  /// reaches the disk and may fail it; none by default.
  explicit IniFiles(IniAccess access, DiskObserver* observer = nullptr);
  ~IniFiles();
  IniFiles(const IniFiles&) = delete;
  IniFiles& operator=(const IniFiles&) = delete;

  /// The value of `key` in `section` (FindIniValue on the text); nothing
  /// when the file, section or key is missing, or the file is no regular
  /// file, cannot be read or may not be trusted.
  std::optional<std::string> Read(const std::string& path, std::string_view section,
                                  std::string_view key);
  /// Sets one key as WithIniValue does, creating the file as needed; false
  /// when the file or its folder cannot be written, the disk is full, a
  /// name holds a line break, or the store only reads.
  bool Write(const std::string& path, std::string_view section, std::string_view key,
             std::string_view value);
  /// Flushes the folder that a write renamed a new file into since the last
  /// flush (the end of a start calls it once).
  void Flush(const std::string& path);
  /// Whether a journal beside the file holds a write that was cut off and
  /// that the next start completes. Changes nothing.
  bool WriteInterrupted(const std::string& path);
  /// What the store has read and written so far.
  IniFileTraffic Traffic() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

/// The stores of this process: the one of SystemProfileStore (kSettle) and
/// the one of SystemProfileReader (kReadOnly).
IniFiles& SystemIniFiles(IniAccess access = IniAccess::kSettle);

/// The system stores' Read, Write and Flush.
std::optional<std::string> ReadIniFileValue(const std::string& path, std::string_view section,
                                            std::string_view key,
                                            IniAccess access = IniAccess::kSettle);
bool WriteIniFileValue(const std::string& path, std::string_view section, std::string_view key,
                       std::string_view value);
void FlushIniFileFolder(const std::string& path);
