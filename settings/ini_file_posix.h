#pragma once
// The settings file on Linux: its values read from one parsed copy per
// process, and each write a locked, atomic change of the file.
//
// Reading. The first read of a path reads and parses the whole file once;
// later reads, by any settings object of the process, are answered from
// that copy while the file is unchanged. Whether it is unchanged is checked
// at every read with one stat of the path: the same file (device and inode,
// which stay the file's own while the copy keeps it open), the same size,
// and the same modification and status change times to the nanosecond. A
// copy read within a time stamp tick of the file's last change could miss a
// change in that same tick, so it is read again at its next use. Every write
// that this process makes is in the copy as it returns. (What is not seen: a
// change in place by a program that takes no lock, of the same size, within
// one tick of this process's own write; kernels with fine time stamps have
// no such tick.)
//
// Encodings. A file that starts with a UTF-16 byte-order mark (little- or
// big-endian) is read as UTF-16 and written back in UTF-16 of the same byte
// order with its mark; its values are given and taken as UTF-8, the encoding
// of the program's strings on Linux (the Windows A functions use the ANSI
// code page instead). Half a surrogate pair without its other half reads
// as U+FFFD, a last byte that makes no code unit is not read, and both stay
// in the file as they were; a written byte that is no valid UTF-8 is stored
// as U+FFFD. A value cut at the longest length a read gives loses a
// character the cut would split. Every other
// file, one with a UTF-8 mark included, is 8-bit text, read and written
// byte for byte: names and values are its bytes as they are.
//
// Writing. A write holds an advisory lock (flock) on the file from its check
// of the text to its replacement, so that writers of other processes wait
// for each other and none loses another's change; a file that does not exist
// yet is created under a lock on its folder. A lock held by another process
// is waited for a bounded time (LockWait: in all at most kLockWaitLimit per
// file and process); then, as on a file system without locks, the write of
// a file with one name goes on without it: still atomic, only no longer guarded against a second
// writer. Under the lock the copy is checked against the file again and
// read afresh when the file changed. The new text goes to a new file beside
// the old one (ReplacementFile), streamed from the copy around the changed
// line, which is renamed over it. A write that changes nothing replaces
// nothing.
//
// What is attached to the file stays: the new file gets the old one's
// permission bits, its extended attributes (ACLs included) and, where the
// writer may, its owner.
//
// Symbolic links. The file is opened by the path as given, so that the
// kernel resolves the name; a link stays and the file it names is written
// (new files go beside that file). A link in a sticky folder that everyone
// may write (/tmp) is followed only when it is the running user's own or
// the folder owner's, as the kernel's fs.protected_symlinks rule has it,
// whatever that setting: a link planted there by another user reads as no
// file and fails every write.
//
// Hard links. A file with more than one hard link is written in place, so
// that every name keeps showing the same file: the new text first goes
// whole to the journal ".NAME.journal" beside the name written (bound to the
// file: see in_place_journal_posix.h), then over the file, and the journal
// is removed. Every start that opens the file, also one that only reads,
// first settles a journal it finds beside it under the file's lock: a file
// left as a killed writer (or a power cut) left it gets the journal's text;
// a journal older than the file's last change is discarded, never
// replayed. While a writer is killed and no start has come since, a name
// other than the one written may read the file torn. A file with several
// links is never replaced: when another process holds its lock beyond the
// wait, or its folder cannot be read (nor so flushed), the write fails with
// the write error rather than part the names; only where the file system
// has no locks at all is it written in place unguarded.
//
// Syncs:
//  - the new file is flushed (fsync) before it is renamed over the old one:
//    without it, after a power loss the rename may be on disk and the data
//    not, leaving an empty or partly written file;
//  - the folder is flushed once per start after its last rename, by
//    FlushIniFileFolder (the settings object's close, and the end of the
//    process): a power cut after the start has ended loses no write. Until
//    then a power loss leaves the old or the new file, each whole;
//  - for an in-place write, the journal and then its folder are flushed
//    before the file is touched, and the file is flushed before the journal
//    is removed: at every moment either the file or the journal is whole on
//    disk. The journal's removal is not flushed: a journal that comes back
//    holds the file's own text, and settling it changes nothing.
//
// Debris. The first access of a start (a read or a write) and every write
// remove the files that killed writers of the file's name left: its named
// replacement files and those of its journal (RemoveStaleReplacements).
//
// No function here throws; out of memory counts as a failure.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// How a read may treat the file's folder.
enum class IniAccess {
  kSettle,    // a start's read: settles a journal and sweeps debris first
  kReadOnly,  // changes nothing: a journal's text is worked out in memory
};

/// The value of `key` in `section` of the file (FindIniValue on its text);
/// nothing when the file, the section or the key is missing, or the file
/// is no regular file (a folder, a pipe), cannot be read or may not be
/// trusted.
std::optional<std::string> ReadIniFileValue(const std::string& path, std::string_view section,
                                            std::string_view key,
                                            IniAccess access = IniAccess::kSettle);

/// Whether a journal beside the file holds a write that was cut off and that
/// the next start which opens the file completes. Changes nothing.
bool IniFileWriteInterrupted(const std::string& path);

/// Sets one key of the file as WithIniValue does, creating the file as
/// needed, and returns true once the new text is in the file. On false the
/// file is as it was: the file or its folder cannot be written (a read-only
/// file, a folder that forbids creating files, a missing folder, a path that
/// names a folder), the disk is full, or a name holds a line break. The
/// file is opened for writing also when the value is already so.
bool WriteIniFileValue(const std::string& path, std::string_view section, std::string_view key,
                       std::string_view value);

/// Flushes the folder of the file at `path` where a write of this process
/// renamed a new file into it since the last flush: the end of a start
/// calls it once, so that its writes survive a power cut.
void FlushIniFileFolder(const std::string& path);

/// What this process's settings file access has read and written so far.
struct IniFileTraffic {
  std::uint64_t bytes_read = 0;
  std::uint64_t bytes_written = 0;
  std::uint64_t replacements = 0;  // files renamed over the settings file (or created)
  std::uint64_t in_place_writes = 0;
};
IniFileTraffic IniFileTrafficSoFar();

/// For tests: the steps of writes that reach the disk, as they are made.
enum class IniFileStep {
  kReplacementFlushed,  // a new file's data flushed
  kFileReplaced,        // ... and renamed over the file (or given its free name)
  kJournalWritten,      // a journal's text written
  kJournalFlushed,      // ... flushed
  kJournalNamed,        // ... and given its name
  kFolderFlushed,       // the folder flushed
  kFileWritten,         // the file written in place
  kFileFlushed,         // ... and flushed
  kJournalRemoved,
};
/// Appends every step from now on to `steps`; null stops.
void RecordIniFileSteps(std::vector<IniFileStep>* steps);
