#include "settings/ini_file_posix.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>
#include <new>

#include "settings/file_folder_posix.h"
#include "settings/file_lock_posix.h"
#include "settings/in_place_journal_posix.h"
#include "settings/ini_file_text_posix.h"
#include "settings/replacement_file_posix.h"
#include "settings/unique_fd_posix.h"

namespace {

// How often a writer starts again because another writer replaced the file
// between its open and its lock. Each retry means some other write got
// through, so this is only a guard against a livelock.
constexpr int kMaxAttempts = 1000;
// Symbolic links followed to the file, as the kernel's own limit.
constexpr int kMaxLinks = 40;
constexpr std::string_view kJournalSuffix = ".journal";

// Flushes `fd` to disk, as the step `step` on `name`.
bool Synced(Disk& disk, int fd, DiskStep step, const std::string& name) {
  return disk.Allows(step, name) && ::fsync(fd) == 0;
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// ------------------------------------------------------------ file names

// The folder and name of the file that `path` names, the symbolic links of
// its last name followed; folders on the way are left to the kernel.
// Nothing, with errno EACCES, when a link may not be trusted (MayTrust).
std::optional<FolderAndName> FileOfPath(const std::string& path) {
  std::optional<FolderAndName> at = OpenFolderOf(AT_FDCWD, path);
  for (int links = 0; at && links < kMaxLinks; ++links) {
    struct stat link {};
    if (::fstatat(at->folder.get(), at->name.c_str(), &link, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISLNK(link.st_mode)) {
      return at;
    }
    struct stat folder {};
    if (::fstat(at->folder.get(), &folder) != 0 || !MayTrust(folder, link)) {
      errno = EACCES;
      return std::nullopt;
    }
    std::string target(static_cast<std::size_t>(link.st_size > 0 ? link.st_size : 256) + 1, '\0');
    for (;;) {
      ssize_t length =
          ::readlinkat(at->folder.get(), at->name.c_str(), target.data(), target.size());
      if (length < 0) return at;
      if (static_cast<std::size_t>(length) < target.size()) {
        target.resize(static_cast<std::size_t>(length));
        break;
      }
      target.resize(target.size() * 2);
    }
    if (target.empty()) return at;
    at = OpenFolderOf(at->folder.get(), target);
  }
  return at;  // a loop: opening it fails with ELOOP
}

// The status of the file that `path` names, links followed.
bool StatOfPath(const std::string& path, struct stat& status) {
  if (path.size() < PATH_MAX) return ::stat(path.c_str(), &status) == 0;
  std::optional<FolderAndName> file = FileOfPath(path);
  return file && ::fstatat(file->folder.get(), file->name.c_str(), &status, 0) == 0;
}

// The settings file, open.
struct OpenFile {
  UniqueFd folder;
  std::string name;
  UniqueFd fd;
  struct stat status {};
};

// Opens the file that `path` names with `flags`: the path resolved once,
// the name opened without following a link, and only a regular file that
// may be trusted kept. Nothing, with errno set (ENOENT: no such file; then
// `missing` holds its folder and name, where the folder could be opened).
std::optional<OpenFile> OpenSettingsFile(const std::string& path, int flags,
                                         std::optional<FolderAndName>* missing = nullptr) {
  std::optional<FolderAndName> place = FileOfPath(path);
  if (!place) return std::nullopt;
  OpenFile file{std::move(place->folder), std::move(place->name), UniqueFd(), {}};
  // O_NONBLOCK keeps a pipe from blocking the open; it changes nothing for
  // a regular file.
  file.fd.Reset(::openat(file.folder.get(), file.name.c_str(),
                         flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW));
  if (!file.fd.valid()) {
    if (errno == ENOENT && missing) {
      *missing = FolderAndName{std::move(file.folder), std::move(file.name)};
    }
    return std::nullopt;
  }
  struct stat folder {};
  if (::fstat(file.fd.get(), &file.status) != 0 || !S_ISREG(file.status.st_mode) ||
      ::fstat(file.folder.get(), &folder) != 0 || !MayTrust(folder, file.status)) {
    errno = EACCES;
    return std::nullopt;
  }
  return file;
}

// ------------------------------------------------------------ the copy

// When the file's size, times or identity differ, it may have changed.
struct Signature {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  struct timespec modified {
  }, changed{};

  explicit Signature(const struct stat& status)
      : device(status.st_dev),
        inode(status.st_ino),
        size(status.st_size),
        modified(status.st_mtim),
        changed(status.st_ctim) {}
  bool operator==(const Signature& other) const {
    return device == other.device && inode == other.inode && size == other.size &&
           modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec &&
           changed.tv_sec == other.changed.tv_sec && changed.tv_nsec == other.changed.tv_nsec;
  }
};

// The parsed copy of a path's file. The copy keeps the file open, so that
// no other file can come to have its inode number while it is in use.
struct CachedFile {
  UniqueFd pin;
  Signature signature;
  FileText content;
  // False for a copy read within a time stamp tick of the file's last
  // change: a change in that same tick would leave the signature as it is,
  // so the copy is read again at its next use.
  bool trusted = true;
};

// The time a file's change times may lag behind the clock: the kernel stamps
// changes with its coarse clock (on kernels without fine time stamps).
struct timespec TimestampTick() {
  static const struct timespec tick = [] {
    struct timespec resolution {
      0, 10'000'000
    };
    ::clock_getres(CLOCK_REALTIME_COARSE, &resolution);
    return resolution;
  }();
  return tick;
}

struct timespec Now() {
  struct timespec now {};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return now;
}

// Whether a change at `changed` may share its time stamp with a later change
// that happened before `read_started`, plus a margin of one more tick.
bool ChangedTooRecently(const struct timespec& changed, const struct timespec& read_started) {
  const struct timespec tick = TimestampTick();
  long long window = 2 * (tick.tv_sec * 1'000'000'000LL + tick.tv_nsec) + 1'000'000;
  long long change = changed.tv_sec * 1'000'000'000LL + changed.tv_nsec;
  long long read = read_started.tv_sec * 1'000'000'000LL + read_started.tv_nsec;
  return change + window > read;
}

// The status of a file taken before its text is read, and when.
struct ReadStatus {
  struct timespec taken = Now();
  struct stat status {};
};

// ------------------------------------------------------------ the journal

void RemoveJournal(Disk& disk, int folder_fd, const std::string& journal) {
  if (!disk.Allows(DiskStep::kJournalRemoved, journal)) return;
  ::unlinkat(folder_fd, journal.c_str(), 0);
  // Flushed too: a journal that came back after a power cut would be
  // settled again, harmlessly, but its removal is promised.
  if (CanRead(folder_fd)) Synced(disk, folder_fd, DiskStep::kFolderFlushed, ".");
}

// What a journal beside a file means for it.
struct JournalFound {
  // A journal of the file's, to be removed once the file holds its text.
  bool present = false;
  // The bytes a replay gives the file, where they differ from its own.
  std::optional<std::string> replay;
};

// Judges the journal beside the file (see in_place_journal_posix.h). Only a
// journal that may be trusted (MayTrust) and is the file owner's, which
// nobody else may write, is read at all: any other is left as it is, and
// so is a journal of a file that no longer bears the name.
JournalFound FindJournal(Disk& disk, const OpenFile& file) {
  const std::string journal_name = CompanionName(file.name, kJournalSuffix);
  const int folder_fd = file.folder.get();
  struct stat folder {
  }, listed{}, journal_status{}, status{}, named{};
  if (::fstatat(folder_fd, journal_name.c_str(), &listed, AT_SYMLINK_NOFOLLOW) != 0 ||
      ::fstat(file.fd.get(), &status) != 0 || ::fstat(folder_fd, &folder) != 0 ||
      !S_ISREG(listed.st_mode) || !MayTrust(folder, listed) || listed.st_uid != status.st_uid ||
      (listed.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    return {};
  }
  UniqueFd journal_fd(::openat(folder_fd, journal_name.c_str(),
                               O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!journal_fd.valid() || ::fstat(journal_fd.get(), &journal_status) != 0 ||
      !SameFile(journal_status, listed) ||
      ::fstatat(folder_fd, file.name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
      !SameFile(named, status)) {
    return {};
  }
  std::string bytes, file_bytes;
  if (!AppendFrom(disk, journal_fd.get(), 0, bytes) ||
      !AppendFrom(disk, file.fd.get(), 0, file_bytes)) {
    return {};
  }
  JournalFound found;
  found.present = true;
  std::optional<Journal> journal = ParseJournal(std::move(bytes));
  if (journal &&
      JudgeJournal(*journal, status.st_dev, status.st_ino, file_bytes) == JournalVerdict::kReplay &&
      file_bytes != journal->new_bytes) {
    found.replay = std::move(journal->new_bytes);
  }
  return found;
}

// Settles the journal beside the file: a file the journal's write left torn
// gets the journal's text in place (into the very file judged, flushed), and
// the journal is removed once the file holds it, or when it is discarded.
// The caller holds the file's lock, or there are no locks. Gives the
// journal's new bytes when the file should hold them but cannot be written
// here (a reader then reads them), and nothing otherwise.
std::optional<std::string> SettleJournal(Disk& disk, const OpenFile& file) {
  JournalFound found = FindJournal(disk, file);
  if (!found.present) return std::nullopt;
  if (found.replay) {
    if (!disk.Allows(DiskStep::kJournalJudged, file.name)) return std::move(found.replay);
    struct stat opened {};
    UniqueFd writable(::openat(file.folder.get(), file.name.c_str(),
                               O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!writable.valid() || ::fstat(writable.get(), &opened) != 0 ||
        !SameFile(opened, file.status)) {
      return std::move(found.replay);
    }
    if (!disk.Allows(DiskStep::kFileWritten, file.name) ||
        !WriteAt(disk, writable.get(), *found.replay, 0) ||
        ::ftruncate(writable.get(), static_cast<off_t>(found.replay->size())) != 0 ||
        !Synced(disk, writable.get(), DiskStep::kFileFlushed, file.name)) {
      return std::move(found.replay);
    }
    ++disk.traffic.in_place_writes;
  }
  RemoveJournal(disk, file.folder.get(), CompanionName(file.name, kJournalSuffix));
  return std::nullopt;
}

// ------------------------------------------------------------ committing

// Replace: the changed text goes to a new file beside the old one, which is
// flushed and renamed over it. Gives the new file's descriptor.
std::optional<UniqueFd> CommitByReplacing(Disk& disk, const OpenFile& file, const FileText& content,
                                          const IniEdit& edit) {
  std::optional<ReplacementFile> replacement =
      ReplacementFile::Create(disk, file.folder.get(), file.name, 0600);
  if (!replacement || !replacement->KeepAttributesOf(file.fd.get(), file.status) ||
      !WriteText(disk, replacement->fd(), content, edit) ||
      !disk.Allows(DiskStep::kReplacementFlushed, file.name) || !replacement->Flush() ||
      !disk.Allows(DiskStep::kFileReplaced, file.name) || !replacement->ReplaceName()) {
    return std::nullopt;
  }
  ++disk.traffic.replacements;
  return replacement->Release();
}

// Writes the whole text from the start of the file and cuts it there.
bool OverwriteInPlace(Disk& disk, const OpenFile& file, const FileText& content,
                      const IniEdit& edit) {
  if (!disk.Allows(DiskStep::kFileWritten, file.name)) return false;
  std::optional<off_t> size = WriteText(disk, file.fd.get(), content, edit);
  return size && ::ftruncate(file.fd.get(), *size) == 0 &&
         Synced(disk, file.fd.get(), DiskStep::kFileFlushed, file.name);
}

// Writes the journal of an in-place write: flushed, named, and its folder
// flushed, before the file is touched.
bool WriteJournal(Disk& disk, const OpenFile& file, const FileText& content, const IniEdit& edit,
                  off_t& new_size) {
  const std::string journal = CompanionName(file.name, kJournalSuffix);
  std::optional<ReplacementFile> replacement =
      ReplacementFile::Create(disk, file.folder.get(), journal, 0600);
  if (!replacement) return false;
  // The file's owner's, where the writer may make it so: only such a
  // journal is ever replayed.
  if (::fchown(replacement->fd(), file.status.st_uid, file.status.st_gid) != 0) {
    // Not allowed: the writer owns the file, as it must to replay it.
  }
  if (!disk.Allows(DiskStep::kJournalWritten, journal)) return false;
  // The head last, once the sizes are known.
  const off_t head = static_cast<off_t>(kJournalHeadSize);
  std::optional<off_t> old_size = WriteText(disk, replacement->fd(), content, IniEdit{}, head);
  std::optional<off_t> written =
      old_size ? WriteText(disk, replacement->fd(), content, edit, head + *old_size) : std::nullopt;
  if (!written ||
      !WriteAt(
          disk, replacement->fd(),
          JournalHead(file.status.st_dev, file.status.st_ino, static_cast<std::uint64_t>(*old_size),
                      static_cast<std::uint64_t>(*written)),
          0) ||
      !Synced(disk, replacement->fd(), DiskStep::kJournalFlushed, journal) ||
      !disk.Allows(DiskStep::kJournalNamed, journal) || !replacement->ReplaceName()) {
    return false;
  }
  replacement.reset();
  new_size = *written;
  if (!Synced(disk, file.folder.get(), DiskStep::kFolderFlushed, ".")) {
    RemoveJournal(disk, file.folder.get(), journal);
    return false;
  }
  return true;
}

// In place: the changed text is written into the file itself, behind its
// journal, so that every hard link keeps naming the same file.
bool CommitInPlace(Disk& disk, const OpenFile& file, const FileText& content, const IniEdit& edit) {
  off_t new_size = 0;
  if (!WriteJournal(disk, file, content, edit, new_size)) return false;
  const std::string journal = CompanionName(file.name, kJournalSuffix);
  // Blocks for the growth first, so that a full disk shows before the file
  // is touched (where the file system can say so).
  if (::fallocate(file.fd.get(), FALLOC_FL_KEEP_SIZE, 0, new_size) != 0 &&
      (errno == ENOSPC || errno == EDQUOT)) {
    RemoveJournal(disk, file.folder.get(), journal);
    return false;
  }
  if (!OverwriteInPlace(disk, file, content, edit)) {
    // Put the old text back; if even that fails, the journal stays, and
    // the next start that opens the file replays it.
    if (OverwriteInPlace(disk, file, content, IniEdit{})) {
      RemoveJournal(disk, file.folder.get(), journal);
    }
    return false;
  }
  RemoveJournal(disk, file.folder.get(), journal);
  ++disk.traffic.in_place_writes;
  return true;
}

}  // namespace

// ------------------------------------------------------------ one path

// The settings file at one path: its parsed copy, its lock wait, and what
// its writes left to do at the end of the start.
class SettingsFile {
 public:
  SettingsFile(std::string path, Disk& disk) : path_(std::move(path)), disk_(disk) {}

  // The text for a read: the copy while the file is unchanged, else read
  // afresh (a journal settled first, or worked out in memory when only
  // reading). Null when there is nothing to read.
  const FileText* CurrentText(IniAccess access, FileText& scratch);

  // Sets one key; true once the new text is in the file.
  bool Commit(std::string_view section, std::string_view key, std::string_view value);

  // Flushes the folder that a new file was renamed into since.
  void FlushFolder() {
    if (!unflushed_folder_.valid()) return;
    Synced(disk_, unflushed_folder_.get(), DiskStep::kFolderFlushed, ".");
    unflushed_folder_.Reset();
  }

  bool WriteInterrupted() {
    std::optional<OpenFile> file = OpenSettingsFile(path_, O_RDONLY);
    return file && FindJournal(disk_, *file).replay.has_value();
  }

 private:
  enum class Outcome { kDone, kFailed, kRetry };
  struct Request {
    std::string_view section, key, value;
  };

  Outcome WriteOnce(const Request& request);
  bool TakeText(const OpenFile& file, FileText& content, UniqueFd& pin);
  Outcome Create(FolderAndName& place, const Request& request);
  void Remember(UniqueFd pin, FileText content, const ReadStatus* read = nullptr);
  void Sweep(int folder_fd, const std::string& name);
  void NoteUnflushed(UniqueFd folder);

  const std::string path_;
  Disk& disk_;
  std::optional<CachedFile> cached_;
  LockWait lock_wait_;
  // Whether the folder has been swept of dead writers' files by this store.
  bool swept_ = false;
  // The folder that a new file was renamed into since its last flush.
  UniqueFd unflushed_folder_;
};

// Keeps `content`, the text of the file open as `pin`, as the copy; `read`
// is the file's status before its text was read (without it the status
// now: the text is what this store has just written).
void SettingsFile::Remember(UniqueFd pin, FileText content, const ReadStatus* read) {
  struct stat status {};
  if (read) {
    status = read->status;
  } else if (!pin.valid() || ::fstat(pin.get(), &status) != 0) {
    cached_.reset();
    return;
  }
  cached_.emplace(CachedFile{std::move(pin), Signature(status), std::move(content)});
  if (read) cached_->trusted = !ChangedTooRecently(status.st_ctim, read->taken);
}

// Removes what killed writers of the file's name left in its folder.
void SettingsFile::Sweep(int folder_fd, const std::string& name) {
  RemoveStaleReplacements(disk_, folder_fd, {name, CompanionName(name, kJournalSuffix)});
  swept_ = true;
}

// A folder that a new file was renamed into: flushed at the end of the
// start (FlushFolder), or now when another comes.
void SettingsFile::NoteUnflushed(UniqueFd folder) {
  if (!CanRead(folder.get())) return;  // cannot be flushed
  struct stat pending {
  }, now{};
  if (unflushed_folder_.valid() && ::fstat(unflushed_folder_.get(), &pending) == 0 &&
      ::fstat(folder.get(), &now) == 0 && !SameFile(pending, now)) {
    Synced(disk_, unflushed_folder_.get(), DiskStep::kFolderFlushed, ".");
  }
  unflushed_folder_ = std::move(folder);
}

const FileText* SettingsFile::CurrentText(IniAccess access, FileText& scratch) {
  // One look at the path tells whether the copy is still the file's.
  if (cached_) {
    struct stat status {};
    if (!StatOfPath(path_, status) || !S_ISREG(status.st_mode)) {
      cached_.reset();
      return nullptr;
    }
    if (cached_->trusted && cached_->signature == Signature(status)) return &cached_->content;
    cached_.reset();
  }

  std::optional<OpenFile> file = OpenSettingsFile(path_, O_RDONLY);
  if (!file) return nullptr;
  const bool read_only = access == IniAccess::kReadOnly;
  const bool folder_readable = CanRead(file->folder.get());
  if (folder_readable && !read_only && !swept_) Sweep(file->folder.get(), file->name);
  // A journal beside the file is settled first, under the file's lock. A
  // file with several links is written in place, under the lock: a reader
  // waits for such a write to end.
  bool locked = false;
  struct stat journal {};
  if (folder_readable &&
      ::fstatat(file->folder.get(), CompanionName(file->name, kJournalSuffix).c_str(), &journal,
                AT_SYMLINK_NOFOLLOW) == 0) {
    locked = lock_wait_.Lock(file->fd.get(),
                             read_only ? LockWait::Kind::kShared : LockWait::Kind::kExclusive);
    if (locked || lock_wait_.TimeLeft()) {
      std::optional<std::string> bytes =
          read_only ? FindJournal(disk_, *file).replay : SettleJournal(disk_, *file);
      if (bytes) {
        if (locked) Unlock(file->fd.get());
        TextOfBytes(std::move(*bytes), scratch);
        return &scratch;
      }
    }
  } else if (file->status.st_nlink > 1) {
    locked = lock_wait_.Lock(file->fd.get(), LockWait::Kind::kShared);
  }
  ReadStatus read;
  if (::fstat(file->fd.get(), &read.status) != 0 ||
      !ReadFileText(disk_, file->fd.get(), read.status.st_size, scratch)) {
    return nullptr;
  }
  if (locked) Unlock(file->fd.get());
  Remember(std::move(file->fd), std::move(scratch), &read);
  return cached_ ? &cached_->content : nullptr;
}

bool SettingsFile::Commit(std::string_view section, std::string_view key, std::string_view value) {
  const Request request{section, key, value};
  for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
    switch (WriteOnce(request)) {
      case Outcome::kDone:
        return true;
      case Outcome::kFailed:
        return false;
      case Outcome::kRetry:
        break;
    }
  }
  return false;
}

// A file that does not exist yet: created under a lock on its folder, so
// that two first writers do not replace each other's new file.
SettingsFile::Outcome SettingsFile::Create(FolderAndName& place, const Request& request) {
  const int folder_fd = place.folder.get();
  if (CanRead(folder_fd)) lock_wait_.Lock(folder_fd, LockWait::Kind::kExclusive);
  struct stat status {};
  if (::fstatat(folder_fd, place.name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0) {
    return Outcome::kRetry;  // someone was first
  }
  if (errno != ENOENT) return Outcome::kFailed;
  FileText content;
  std::optional<IniEdit> edit = EditOf(content, request.section, request.key, request.value);
  if (!edit) return Outcome::kFailed;
  std::optional<ReplacementFile> file = ReplacementFile::Create(disk_, folder_fd, place.name, 0666);
  if (!file || !WriteText(disk_, file->fd(), content, *edit) ||
      !disk_.Allows(DiskStep::kReplacementFlushed, place.name) || !file->Flush() ||
      !disk_.Allows(DiskStep::kFileReplaced, place.name)) {
    return Outcome::kFailed;
  }
  if (!file->TakeFreeName()) return errno == EEXIST ? Outcome::kRetry : Outcome::kFailed;
  ++disk_.traffic.replacements;
  Follow(content, *edit);
  Remember(file->Release(), std::move(content));
  Sweep(folder_fd, place.name);
  if (CanRead(folder_fd)) Unlock(folder_fd);
  NoteUnflushed(std::move(place.folder));
  return Outcome::kDone;
}

// The text to change: the copy's while it is the file's (then `pin` is the
// copy's descriptor), else the file read afresh.
bool SettingsFile::TakeText(const OpenFile& file, FileText& content, UniqueFd& pin) {
  std::optional<CachedFile> cached = std::move(cached_);
  cached_.reset();
  if (cached && cached->trusted && cached->signature == Signature(file.status)) {
    content = std::move(cached->content);
    pin = std::move(cached->pin);
    return true;
  }
  return ReadFileText(disk_, file.fd.get(), file.status.st_size, content);
}

SettingsFile::Outcome SettingsFile::WriteOnce(const Request& request) {
  // Opened for writing although only read at first: a file that may not be
  // written fails the write, as on Windows.
  std::optional<FolderAndName> missing;
  std::optional<OpenFile> file = OpenSettingsFile(path_, O_RDWR, &missing);
  if (!file) return missing ? Create(*missing, request) : Outcome::kFailed;
  const int fd = file->fd.get(), folder_fd = file->folder.get();
  const bool locked = lock_wait_.Lock(fd, LockWait::Kind::kExclusive);
  // Not locked with time left: the file system offers no locks.
  const bool held_by_another = !locked && !lock_wait_.TimeLeft();
  // The file opened is the one the name bears: else a writer that held the
  // lock before us has replaced it, and we start again.
  struct stat named {};
  if (::fstatat(folder_fd, file->name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
      !S_ISREG(named.st_mode) || !SameFile(named, file->status)) {
    return Outcome::kRetry;
  }
  const bool folder_readable = CanRead(folder_fd);
  // A journal of a write that did not finish, under the lock: the file is
  // made whole before it is changed again.
  if (!held_by_another && folder_readable && SettleJournal(disk_, *file).has_value()) {
    return Outcome::kFailed;  // the journal's text cannot be written back
  }
  ReadStatus read;  // as it is under the lock
  if (::fstat(fd, &read.status) != 0) return Outcome::kFailed;
  file->status = read.status;
  // A file of several names is only ever written in place, behind its
  // journal, under its lock (or where there are no locks): replacing it
  // would part the names. Held by another or in a folder that cannot be
  // flushed, the write fails instead.
  const bool in_place = file->status.st_nlink > 1;
  if (in_place && (held_by_another || !folder_readable)) return Outcome::kFailed;

  UniqueFd pin;
  FileText content;
  if (!TakeText(*file, content, pin)) return Outcome::kFailed;
  std::optional<IniEdit> edit = EditOf(content, request.section, request.key, request.value);
  if (!edit || edit->ChangesNothing(content.text)) {
    // The copy stays the file's.
    Unlock(fd);
    if (pin.valid()) {
      Remember(std::move(pin), std::move(content));
    } else {
      Remember(std::move(file->fd), std::move(content), &read);
    }
    return edit ? Outcome::kDone : Outcome::kFailed;
  }

  // One of the two strategies, chosen once for the write.
  std::optional<UniqueFd> written;
  if (in_place) {
    if (CommitInPlace(disk_, *file, content, *edit)) written = std::move(file->fd);
  } else {
    // The lock goes with the old file's descriptor, after the rename.
    written = CommitByReplacing(disk_, *file, content, *edit);
  }
  if (!written) {
    Unlock(fd);
    Remember(std::move(file->fd), std::move(content), &read);
    return Outcome::kFailed;
  }
  if (in_place) Unlock(fd);
  pin = std::move(*written);
  Follow(content, *edit);
  Remember(std::move(pin), std::move(content));
  Sweep(folder_fd, file->name);
  if (!in_place) NoteUnflushed(std::move(file->folder));
  return Outcome::kDone;
}

// ------------------------------------------------------------ the store

struct IniFiles::Impl {
  Impl(IniAccess access, DiskObserver* observer) : access(access) { disk.observer = observer; }

  SettingsFile& FileAt(const std::string& path) {
    std::unique_ptr<SettingsFile>& file = files[path];
    if (!file) file = std::make_unique<SettingsFile>(path, disk);
    return *file;
  }

  const IniAccess access;
  Disk disk;
  std::mutex mutex;
  std::map<std::string, std::unique_ptr<SettingsFile>> files;
};

IniFiles::IniFiles(IniAccess access, DiskObserver* observer)
    : impl_(std::make_unique<Impl>(access, observer)) {}

IniFiles::~IniFiles() = default;

std::optional<std::string> IniFiles::Read(const std::string& path, std::string_view section,
                                          std::string_view key) {
  std::lock_guard<std::mutex> guard(impl_->mutex);
  try {
    FileText scratch;
    const FileText* content = impl_->FileAt(path).CurrentText(impl_->access, scratch);
    if (!content) return std::nullopt;
    std::optional<std::string> value = content->index.Find(content->text, section, key);
    if (value && content->encoding != FileEncoding::kBytes) {
      // A value cut at its longest length may end inside a character.
      value = ValidUtf8(std::string_view(*value).substr(0, WholeUtf8Length(*value)));
    }
    return value;
  } catch (const std::bad_alloc&) {  // a giant file: as unreadable
    impl_->files.erase(path);
    return std::nullopt;
  }
}

bool IniFiles::Write(const std::string& path, std::string_view section, std::string_view key,
                     std::string_view value) {
  if (impl_->access == IniAccess::kReadOnly) return false;
  std::lock_guard<std::mutex> guard(impl_->mutex);
  try {
    return impl_->FileAt(path).Commit(section, key, value);
  } catch (const std::bad_alloc&) {  // nothing was replaced; the copy is gone
    impl_->files.erase(path);
    return false;
  }
}

void IniFiles::Flush(const std::string& path) {
  std::lock_guard<std::mutex> guard(impl_->mutex);
  auto file = impl_->files.find(path);
  if (file != impl_->files.end()) file->second->FlushFolder();
}

bool IniFiles::WriteInterrupted(const std::string& path) {
  std::lock_guard<std::mutex> guard(impl_->mutex);
  try {
    return impl_->FileAt(path).WriteInterrupted();
  } catch (const std::bad_alloc&) {
    return false;
  }
}

IniFileTraffic IniFiles::Traffic() const {
  std::lock_guard<std::mutex> guard(impl_->mutex);
  return impl_->disk.traffic;
}

IniFiles& SystemIniFiles(IniAccess access) {
  static IniFiles settling(IniAccess::kSettle);
  static IniFiles reading(IniAccess::kReadOnly);
  return access == IniAccess::kReadOnly ? reading : settling;
}

std::optional<std::string> ReadIniFileValue(const std::string& path, std::string_view section,
                                            std::string_view key, IniAccess access) {
  return SystemIniFiles(access).Read(path, section, key);
}

bool WriteIniFileValue(const std::string& path, std::string_view section, std::string_view key,
                       std::string_view value) {
  return SystemIniFiles().Write(path, section, key, value);
}

void FlushIniFileFolder(const std::string& path) { SystemIniFiles().Flush(path); }
