#include "settings/ini_file_posix.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <map>
#include <mutex>

#include "settings/file_folder_posix.h"
#include "settings/file_lock_posix.h"
#include "settings/in_place_journal_posix.h"
#include "settings/ini_text.h"
#include "settings/replacement_file_posix.h"
#include "settings/text_encoding.h"
#include "settings/unique_fd_posix.h"

namespace {

// How often a writer starts again because another writer replaced the file
// between its open and its lock. Each retry means some other write got
// through, so this is only a guard against a livelock.
constexpr int kMaxAttempts = 1000;
// Symbolic links followed to the file, as the kernel's own limit.
constexpr int kMaxLinks = 40;
// UTF-16 is read and written in pieces of this size.
constexpr std::size_t kPiece = 1 << 20;
constexpr std::string_view kJournalSuffix = ".journal";

IniFileTraffic g_traffic;
std::vector<IniFileStep>* g_steps = nullptr;

void Note(IniFileStep step) {
  if (g_steps) g_steps->push_back(step);
}

// Flushes `fd` to disk, as the step `step` of a write.
bool Synced(int fd, IniFileStep step) {
  Note(step);
  return ::fsync(fd) == 0;
}

// ------------------------------------------------------------ file names

// The folder and name of the file that `path` names, the symbolic links of
// its last name followed (to where the file is, or will be created, for a
// dangling link); folders on the way are left to the kernel. Nothing, with
// errno EACCES, when a link on the way may not be trusted (MayTrust): a link
// planted by another user in a folder that others may write could make this
// user write a file of its choosing. The caller opens the name without
// following a link and checks the file it gets (TrustedFile).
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

// Whether the file open as `fd`, with the status `status`, named in the
// folder `folder_fd`, may be used (MayTrust): another user's file in a
// folder that others may write reads as no file and fails every write.
bool TrustedFile(int folder_fd, const struct stat& status) {
  struct stat folder {};
  return ::fstat(folder_fd, &folder) == 0 && MayTrust(folder, status);
}

// The status of the file that `path` names, links followed.
bool StatOfPath(const std::string& path, struct stat& status) {
  if (path.size() < PATH_MAX) return ::stat(path.c_str(), &status) == 0;
  std::optional<FolderAndName> file = FileOfPath(path);
  return file && ::fstatat(file->folder.get(), file->name.c_str(), &status, 0) == 0;
}

// ------------------------------------------------------------ the text

// A file's text as read: UTF-16 decoded to UTF-8 (WTF-8 for lone surrogates).
struct FileText {
  FileEncoding encoding = FileEncoding::kBytes;
  std::optional<char> odd_byte;  // a UTF-16 file's last byte that makes no code unit
  std::string text;
  IniIndex index{std::string_view()};
};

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

struct PathState {
  std::optional<CachedFile> cached;
  LockWait lock_wait;
  // Whether this process has swept the file's folder of dead writers' files.
  bool swept = false;
  // The folder that a new file was renamed into since its last flush.
  UniqueFd unflushed_folder;
};

std::mutex g_mutex;
std::map<std::string, PathState> g_paths;

bool ReadAt(int fd, char* into, std::size_t size, off_t at, std::size_t& got) {
  got = 0;
  while (got < size) {
    ssize_t n = ::pread(fd, into + got, size - got, at + static_cast<off_t>(got));
    if (n > 0) {
      got += static_cast<std::size_t>(n);
    } else if (n == 0) {
      break;
    } else if (errno != EINTR) {
      return false;
    }
  }
  g_traffic.bytes_read += got;
  return true;
}

// Appends the file's bytes from `at` to its end.
bool AppendFrom(int fd, off_t at, std::string& bytes) {
  char chunk[65536];
  std::size_t got = 0;
  for (;; at += static_cast<off_t>(got)) {
    if (!ReadAt(fd, chunk, sizeof chunk, at, got)) return false;
    if (got == 0) return true;
    bytes.append(chunk, got);
  }
}

// Reads an 8-bit file whose first bytes, `start`, are read already.
bool ReadBytes(int fd, off_t size, std::string_view start, std::string& text) {
  // Room for the changes of a start, so that they are made in place.
  std::size_t expected = std::max(static_cast<std::size_t>(size), start.size());
  text.reserve(expected + expected / 16 + 4096);
  text.resize(expected);
  start.copy(text.data(), start.size());
  std::size_t got = 0;
  if (!ReadAt(fd, text.data() + start.size(), expected - start.size(),
              static_cast<off_t>(start.size()), got)) {
    return false;
  }
  got += start.size();
  text.resize(got);
  if (got < expected) return true;
  // The file may have grown since its size was taken.
  return AppendFrom(fd, static_cast<off_t>(got), text);
}

bool ReadUtf16(int fd, off_t size, FileText& content) {
  content.text.reserve(static_cast<std::size_t>(size) / 2 + static_cast<std::size_t>(size) / 32 +
                       4096);
  Utf16Decoder decoder(content.encoding);
  std::string piece(kPiece, '\0');
  std::size_t got = 0;
  for (off_t at = 2;; at += static_cast<off_t>(got)) {
    if (!ReadAt(fd, piece.data(), piece.size(), at, got)) return false;
    if (got == 0) break;
    decoder.Decode(std::string_view(piece.data(), got), content.text);
  }
  content.odd_byte = decoder.Finish(content.text);
  return true;
}

bool ReadFileText(int fd, const struct stat& status, FileText& content) {
  char mark[2];
  std::size_t got = 0;
  if (!ReadAt(fd, mark, sizeof mark, 0, got)) return false;
  content.encoding = DetectFileEncoding(std::string_view(mark, got));
  bool ok = content.encoding == FileEncoding::kBytes
                ? ReadBytes(fd, status.st_size, std::string_view(mark, got), content.text)
                : ReadUtf16(fd, status.st_size, content);
  if (!ok) return false;
  content.index = IniIndex(content.text);
  return true;
}

// ------------------------------------------------------------ writing out

bool WriteAt(int fd, std::string_view bytes, off_t at) {
  while (!bytes.empty()) {
    ssize_t put = ::pwrite(fd, bytes.data(), bytes.size(), at);
    if (put > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(put));
      at += put;
      g_traffic.bytes_written += static_cast<std::uint64_t>(put);
    } else if (put < 0 && errno != EINTR) {
      return false;
    }
  }
  return true;
}

// Writes the content as changed by `edit` to `fd` from `base` on, in the
// content's encoding, and gives the number of bytes written.
std::optional<off_t> WriteText(int fd, const FileText& content, const IniEdit& edit,
                               off_t base = 0) {
  std::string_view text = content.text;
  const std::string_view pieces[] = {text.substr(0, edit.begin), edit.insert,
                                     text.substr(edit.end)};
  off_t at = base;
  if (content.encoding == FileEncoding::kBytes) {
    for (std::string_view piece : pieces) {
      if (!WriteAt(fd, piece, at)) return std::nullopt;
      at += static_cast<off_t>(piece.size());
    }
    return at - base;
  }
  if (!WriteAt(fd, ByteOrderMark(content.encoding), at)) return std::nullopt;
  at += static_cast<off_t>(ByteOrderMark(content.encoding).size());
  std::string encoded;
  for (std::string_view piece : pieces) {
    while (!piece.empty()) {
      // A cut inside a UTF-8 sequence would spoil it: cut before its lead byte.
      std::size_t take = std::min(piece.size(), kPiece / 2);
      while (take < piece.size() && take > 0 &&
             (static_cast<unsigned char>(piece[take]) & 0xC0) == 0x80) {
        --take;
      }
      if (take == 0) take = piece.size();
      EncodeUtf16(piece.substr(0, take), content.encoding, encoded);
      piece.remove_prefix(take);
      if (!WriteAt(fd, encoded, at)) return std::nullopt;
      at += static_cast<off_t>(encoded.size());
      encoded.clear();
    }
  }
  if (content.odd_byte) {
    if (!WriteAt(fd, std::string_view(&*content.odd_byte, 1), at)) return std::nullopt;
    ++at;
  }
  return at - base;
}

bool FlushReplacement(ReplacementFile& file) {
  Note(IniFileStep::kReplacementFlushed);
  return file.Flush();
}

// Puts the changed content in place of `name` through a new file.
std::optional<UniqueFd> ReplaceFile(int folder_fd, const std::string& name, int old_fd,
                                    const struct stat& old, const FileText& content,
                                    const IniEdit& edit) {
  std::optional<ReplacementFile> replacement = ReplacementFile::Create(folder_fd, name, 0600);
  if (!replacement || !replacement->KeepAttributesOf(old_fd, old) ||
      !WriteText(replacement->fd(), content, edit) || !FlushReplacement(*replacement) ||
      !replacement->ReplaceName()) {
    return std::nullopt;
  }
  Note(IniFileStep::kFileReplaced);
  ++g_traffic.replacements;
  return replacement->Release();
}

// Writes the whole text from the start of `fd` and cuts the file there.
bool OverwriteInPlace(int fd, const FileText& content, const IniEdit& edit) {
  Note(IniFileStep::kFileWritten);
  std::optional<off_t> size = WriteText(fd, content, edit);
  return size && ::ftruncate(fd, *size) == 0 && Synced(fd, IniFileStep::kFileFlushed);
}

void RemoveJournal(int folder_fd, const std::string& journal) {
  Note(IniFileStep::kJournalRemoved);
  ::unlinkat(folder_fd, journal.c_str(), 0);
}

// Writes the changed content into the file open as `fd` (with the status
// `status`) itself, safe from a crash by the journal (see the header).
bool RewriteInPlace(int folder_fd, const std::string& name, int fd, const struct stat& status,
                    const FileText& content, const IniEdit& edit) {
  const std::string journal = CompanionName(name, kJournalSuffix);
  std::optional<ReplacementFile> replacement = ReplacementFile::Create(folder_fd, journal, 0600);
  if (!replacement) return false;
  // The file's owner's, where the writer may make it so: only such a
  // journal is ever replayed.
  if (::fchown(replacement->fd(), status.st_uid, status.st_gid) != 0) {
    // Not allowed: the writer owns the file, as it must to replay it.
  }
  // The head last, once the sizes are known.
  Note(IniFileStep::kJournalWritten);
  const off_t head = static_cast<off_t>(kJournalHeadSize);
  std::optional<off_t> old_size = WriteText(replacement->fd(), content, IniEdit{}, head);
  std::optional<off_t> new_size =
      old_size ? WriteText(replacement->fd(), content, edit, head + *old_size) : std::nullopt;
  if (!new_size ||
      !WriteAt(replacement->fd(),
               JournalHead(status.st_dev, status.st_ino, static_cast<std::uint64_t>(*old_size),
                           static_cast<std::uint64_t>(*new_size)),
               0) ||
      !Synced(replacement->fd(), IniFileStep::kJournalFlushed) || !replacement->ReplaceName()) {
    return false;
  }
  Note(IniFileStep::kJournalNamed);
  replacement.reset();
  if (!Synced(folder_fd, IniFileStep::kFolderFlushed)) {
    RemoveJournal(folder_fd, journal);
    return false;
  }
  // Blocks for the growth first, so that a full disk shows before the file
  // is touched (where the file system can say so).
  if (::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, *new_size) != 0 &&
      (errno == ENOSPC || errno == EDQUOT)) {
    RemoveJournal(folder_fd, journal);
    return false;
  }
  if (!OverwriteInPlace(fd, content, edit)) {
    // Put the old text back; if even that fails, the journal stays, and
    // the next start that opens the file replays it.
    if (OverwriteInPlace(fd, content, IniEdit{})) RemoveJournal(folder_fd, journal);
    return false;
  }
  RemoveJournal(folder_fd, journal);
  ++g_traffic.in_place_writes;
  return true;
}

// ------------------------------------------------------------ a journal found

// What a journal beside a file means for it.
struct JournalFound {
  // A journal of the file's, to be removed once the file holds its text.
  bool present = false;
  // The bytes a replay gives the file, where they differ from its own.
  std::optional<std::string> replay;
};

// Judges the journal beside `name`, the name of the file open as `fd`, in
// the folder `folder_fd` (see in_place_journal_posix.h). Only a journal that
// may be trusted (MayTrust) and is the file owner's, which nobody else may
// write, is read at all: any other is left as it is, and so is a journal of
// a file that no longer bears the name.
JournalFound FindJournal(int folder_fd, const std::string& name, int fd) {
  const std::string journal_name = CompanionName(name, kJournalSuffix);
  struct stat folder {
  }, listed{}, journal_status{}, status{}, named{};
  if (::fstatat(folder_fd, journal_name.c_str(), &listed, AT_SYMLINK_NOFOLLOW) != 0 ||
      ::fstat(fd, &status) != 0 || ::fstat(folder_fd, &folder) != 0 || !S_ISREG(listed.st_mode) ||
      !MayTrust(folder, listed) || listed.st_uid != status.st_uid ||
      (listed.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    return {};
  }
  UniqueFd journal_fd(::openat(folder_fd, journal_name.c_str(),
                               O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!journal_fd.valid() || ::fstat(journal_fd.get(), &journal_status) != 0 ||
      journal_status.st_dev != listed.st_dev || journal_status.st_ino != listed.st_ino ||
      ::fstatat(folder_fd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
      named.st_dev != status.st_dev || named.st_ino != status.st_ino) {
    return {};
  }
  std::string bytes, file_bytes;
  if (!AppendFrom(journal_fd.get(), 0, bytes) || !AppendFrom(fd, 0, file_bytes)) return {};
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

// Settles the journal beside `name`, the name of the file open as `fd`: a
// file the journal's write left torn gets the journal's text, and the
// journal is removed once the file holds it (or when it is discarded). The
// caller holds the file's lock, or there are no locks. Gives the journal's
// new bytes when the file should hold them but cannot be written here (the
// reader then reads them), and nothing otherwise.
std::optional<std::string> SettleJournal(int folder_fd, const std::string& name, int fd) {
  JournalFound found = FindJournal(folder_fd, name, fd);
  if (!found.present) return std::nullopt;
  if (found.replay) {
    struct stat status {
    }, opened{};
    UniqueFd writable(
        ::openat(folder_fd, name.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!writable.valid() || ::fstat(writable.get(), &opened) != 0 || ::fstat(fd, &status) != 0 ||
        opened.st_ino != status.st_ino || opened.st_dev != status.st_dev) {
      return std::move(found.replay);
    }
    Note(IniFileStep::kFileWritten);
    if (!WriteAt(writable.get(), *found.replay, 0) ||
        ::ftruncate(writable.get(), static_cast<off_t>(found.replay->size())) != 0 ||
        !Synced(writable.get(), IniFileStep::kFileFlushed)) {
      return std::move(found.replay);
    }
    ++g_traffic.in_place_writes;
  }
  RemoveJournal(folder_fd, CompanionName(name, kJournalSuffix));
  return std::nullopt;
}

// The text that `bytes`, a file's whole content, holds (as ReadFileText
// reads it from a file).
void TextOfBytes(std::string bytes, FileText& content) {
  content.encoding = DetectFileEncoding(std::string_view(bytes).substr(0, 2));
  if (content.encoding == FileEncoding::kBytes) {
    content.text = std::move(bytes);
  } else {
    Utf16Decoder decoder(content.encoding);
    decoder.Decode(std::string_view(bytes).substr(2), content.text);
    content.odd_byte = decoder.Finish(content.text);
  }
  content.index = IniIndex(content.text);
}

// Removes what killed writers of `name` left in the folder.
void Sweep(int folder_fd, const std::string& name) {
  RemoveStaleReplacements(folder_fd, {name, CompanionName(name, kJournalSuffix)});
}

// The first access of a start sweeps the folder; later ones leave it to writes.
void SweepOnce(PathState& state, int folder_fd, const std::string& name) {
  if (state.swept) return;
  Sweep(folder_fd, name);
  state.swept = true;
}

// A folder that a new file was renamed into: flushed at the end of the
// start (FlushIniFileFolder), or now when another comes.
void NoteUnflushed(PathState& state, UniqueFd folder) {
  if (!CanRead(folder.get())) return;  // cannot be flushed
  struct stat pending {
  }, now{};
  if (state.unflushed_folder.valid() && ::fstat(state.unflushed_folder.get(), &pending) == 0 &&
      ::fstat(folder.get(), &now) == 0 &&
      (pending.st_dev != now.st_dev || pending.st_ino != now.st_ino)) {
    Synced(state.unflushed_folder.get(), IniFileStep::kFolderFlushed);
  }
  state.unflushed_folder = std::move(folder);
}

// ------------------------------------------------------------ one write

enum class Outcome { kDone, kFailed, kRetry };

struct WriteRequest {
  std::string_view section, key, value;
};

std::optional<IniEdit> EditOf(const FileText& content, const WriteRequest& request) {
  if (content.encoding == FileEncoding::kBytes) {
    return content.index.EditFor(content.text, request.section, request.key, request.value);
  }
  // What a UTF-16 file can hold: valid UTF-8 only.
  return content.index.EditFor(content.text, ValidUtf8(request.section), ValidUtf8(request.key),
                               ValidUtf8(request.value));
}

// The status of a file taken before its text is read, and when.
struct ReadStatus {
  struct timespec taken = Now();
  struct stat status {};
};

// Keeps `content`, the text of the file open as `pin`, as the path's copy;
// `read` is the file's status before its text was read (without it the
// status now: the text is what this process has just written).
void Remember(PathState& state, UniqueFd pin, FileText content, const ReadStatus* read = nullptr) {
  struct stat status {};
  if (read) {
    status = read->status;
  } else if (!pin.valid() || ::fstat(pin.get(), &status) != 0) {
    state.cached.reset();
    return;
  }
  state.cached.emplace(CachedFile{std::move(pin), Signature(status), std::move(content)});
  if (read) state.cached->trusted = !ChangedTooRecently(status.st_ctim, read->taken);
}

// Applies a written edit to the copy; the file has it already.
void Follow(FileText& content, const IniEdit& edit) {
  ApplyIniEdit(content.text, edit);
  content.index.Follow(content.text, edit);
}

// A file that does not exist yet: created under a lock on its folder, so
// that two first writers do not replace each other's new file.
Outcome CreateFile(UniqueFd& folder, const std::string& name, PathState& state,
                   const WriteRequest& request) {
  const int folder_fd = folder.get();
  if (CanRead(folder_fd)) state.lock_wait.Lock(folder_fd, LockWait::Kind::kExclusive);
  struct stat status {};
  if (::fstatat(folder_fd, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0) {
    return Outcome::kRetry;  // someone was first
  }
  if (errno != ENOENT) return Outcome::kFailed;
  FileText content;
  std::optional<IniEdit> edit = EditOf(content, request);
  if (!edit) return Outcome::kFailed;
  std::optional<ReplacementFile> file = ReplacementFile::Create(folder_fd, name, 0666);
  if (!file || !WriteText(file->fd(), content, *edit) || !FlushReplacement(*file)) {
    return Outcome::kFailed;
  }
  if (!file->TakeFreeName()) return errno == EEXIST ? Outcome::kRetry : Outcome::kFailed;
  Note(IniFileStep::kFileReplaced);
  ++g_traffic.replacements;
  Follow(content, *edit);
  Remember(state, file->Release(), std::move(content));
  Sweep(folder_fd, name);
  state.swept = true;
  if (CanRead(folder_fd)) Unlock(folder_fd);
  NoteUnflushed(state, std::move(folder));
  return Outcome::kDone;
}

Outcome WriteOnce(const std::string& path, PathState& state, const WriteRequest& request) {
  std::optional<FolderAndName> file = FileOfPath(path);
  if (!file) return Outcome::kFailed;
  const std::string& name = file->name;
  UniqueFd& folder = file->folder;
  // Opened for writing although only read at first: a file that may not be
  // written fails the write, as on Windows. O_NONBLOCK keeps a pipe from
  // blocking the open; it changes nothing for a regular file. A link put in
  // the name since it was resolved is not followed.
  UniqueFd fd(::openat(folder.get(), name.c_str(),
                       O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW));
  if (!fd.valid()) {
    return errno == ENOENT ? CreateFile(folder, name, state, request) : Outcome::kFailed;
  }
  struct stat status {};
  if (::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode) ||
      !TrustedFile(folder.get(), status)) {
    return Outcome::kFailed;
  }
  const bool locked = state.lock_wait.Lock(fd.get(), LockWait::Kind::kExclusive);
  // Not locked with time left: the file system offers no locks.
  const bool held_by_another = !locked && !state.lock_wait.TimeLeft();
  // The file opened is the one named `name` in the folder: else a writer
  // that held the lock before us has replaced it (or a link changed on the
  // way), and we start again.
  struct stat named {};
  if (::fstatat(folder.get(), name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
      !S_ISREG(named.st_mode) || named.st_dev != status.st_dev || named.st_ino != status.st_ino) {
    return Outcome::kRetry;
  }
  const bool folder_readable = CanRead(folder.get());
  if (folder_readable) SweepOnce(state, folder.get(), name);
  // A journal of a write that did not finish, under the lock: the file is
  // made whole before it is changed again.
  if (!held_by_another && folder_readable &&
      SettleJournal(folder.get(), name, fd.get()).has_value()) {
    return Outcome::kFailed;  // the journal's text cannot be written back
  }
  ReadStatus read;  // as it is under the lock
  if (::fstat(fd.get(), &read.status) != 0) return Outcome::kFailed;
  status = read.status;
  // A file of several names is only ever written in place, behind its
  // journal, under its lock (or where there are no locks): replacing it
  // would part the names. Held by another or in a folder that cannot be
  // flushed, the write fails instead.
  const bool in_place = status.st_nlink > 1;
  if (in_place && (held_by_another || !folder_readable)) return Outcome::kFailed;

  // The text to change: the copy's while it is the file's.
  std::optional<CachedFile> cached = std::move(state.cached);
  state.cached.reset();
  FileText content;
  UniqueFd pin;
  if (cached && cached->trusted && cached->signature == Signature(status)) {
    content = std::move(cached->content);
    pin = std::move(cached->pin);
  } else if (!ReadFileText(fd.get(), status, content)) {
    return Outcome::kFailed;
  }
  // The copy stays the file's whatever happens below until the file is
  // changed.
  auto keep_unchanged = [&] {
    Unlock(fd.get());
    if (pin.valid()) {  // the copy as it was, still trusted
      Remember(state, std::move(pin), std::move(content));
    } else {
      Remember(state, std::move(fd), std::move(content), &read);
    }
  };

  std::optional<IniEdit> edit = EditOf(content, request);
  if (!edit) {
    keep_unchanged();
    return Outcome::kFailed;
  }
  if (edit->ChangesNothing(content.text)) {
    keep_unchanged();
    return Outcome::kDone;
  }

  bool replaced = false;
  if (in_place) {
    if (!RewriteInPlace(folder.get(), name, fd.get(), status, content, *edit)) {
      keep_unchanged();
      return Outcome::kFailed;
    }
    Unlock(fd.get());
    pin = std::move(fd);
  } else {
    std::optional<UniqueFd> replacement =
        ReplaceFile(folder.get(), name, fd.get(), status, content, *edit);
    if (!replacement) {
      keep_unchanged();
      return Outcome::kFailed;
    }
    pin = std::move(*replacement);
    replaced = true;
  }
  // The file is written; a copy that cannot follow is dropped, not wrong.
  try {
    Follow(content, *edit);
    Remember(state, std::move(pin), std::move(content));
  } catch (...) {
    state.cached.reset();
  }
  Sweep(folder.get(), name);
  if (replaced) NoteUnflushed(state, std::move(folder));
  return Outcome::kDone;
  // The lock goes with the descriptor, after the rename.
}

// The path's text for a read: the copy when the file is unchanged, else
// read afresh. Null when there is nothing to read.
const FileText* TextForReading(const std::string& path, PathState& state, FileText& scratch,
                               IniAccess access) {
  struct stat status {};
  if (!StatOfPath(path, status) || !S_ISREG(status.st_mode)) {
    state.cached.reset();
    return nullptr;
  }
  if (state.cached && state.cached->trusted && state.cached->signature == Signature(status)) {
    return &state.cached->content;
  }
  state.cached.reset();

  std::optional<FolderAndName> file = FileOfPath(path);
  if (!file) return nullptr;
  const int folder_fd = file->folder.get();
  const std::string& name = file->name;
  UniqueFd fd(
      ::openat(folder_fd, name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW));
  if (!fd.valid() || ::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode) ||
      !TrustedFile(folder_fd, status)) {
    return nullptr;
  }
  const bool read_only = access == IniAccess::kReadOnly;
  const bool folder_readable = CanRead(folder_fd);
  if (folder_readable && !read_only) SweepOnce(state, folder_fd, name);
  // A journal beside the file is settled first, under the file's lock (a
  // start that only reads makes the file whole too; a read-only reader
  // works out the text in memory). A file with several links is written in
  // place, under the lock: a reader waits for such a write to end.
  bool locked = false;
  struct stat journal {};
  if (folder_readable && ::fstatat(folder_fd, CompanionName(name, kJournalSuffix).c_str(), &journal,
                                   AT_SYMLINK_NOFOLLOW) == 0) {
    locked = state.lock_wait.Lock(fd.get(),
                                  read_only ? LockWait::Kind::kShared : LockWait::Kind::kExclusive);
    if (locked || state.lock_wait.TimeLeft()) {
      std::optional<std::string> bytes = read_only ? FindJournal(folder_fd, name, fd.get()).replay
                                                   : SettleJournal(folder_fd, name, fd.get());
      if (bytes) {
        if (locked) Unlock(fd.get());
        TextOfBytes(std::move(*bytes), scratch);
        return &scratch;
      }
    }
  } else if (status.st_nlink > 1) {
    locked = state.lock_wait.Lock(fd.get(), LockWait::Kind::kShared);
  }
  ReadStatus read;
  if (::fstat(fd.get(), &read.status) != 0 || !ReadFileText(fd.get(), read.status, scratch)) {
    return nullptr;
  }
  if (locked) Unlock(fd.get());
  Remember(state, std::move(fd), std::move(scratch), &read);
  return state.cached ? &state.cached->content : nullptr;
}

}  // namespace

std::optional<std::string> ReadIniFileValue(const std::string& path, std::string_view section,
                                            std::string_view key, IniAccess access) {
  std::lock_guard<std::mutex> guard(g_mutex);
  try {
    PathState& state = g_paths[path];
    FileText scratch;
    const FileText* content = TextForReading(path, state, scratch, access);
    if (!content) return std::nullopt;
    std::optional<std::string> value = content->index.Find(content->text, section, key);
    if (value && content->encoding != FileEncoding::kBytes) {
      // A value cut at its longest length may end inside a character.
      value = ValidUtf8(std::string_view(*value).substr(0, WholeUtf8Length(*value)));
    }
    return value;
  } catch (...) {  // out of memory for a giant file: as unreadable
    g_paths.erase(path);
    return std::nullopt;
  }
}

bool WriteIniFileValue(const std::string& path, std::string_view section, std::string_view key,
                       std::string_view value) {
  std::lock_guard<std::mutex> guard(g_mutex);
  try {
    PathState& state = g_paths[path];
    const WriteRequest request{section, key, value};
    for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
      switch (WriteOnce(path, state, request)) {
        case Outcome::kDone:
          return true;
        case Outcome::kFailed:
          return false;
        case Outcome::kRetry:
          break;
      }
    }
    return false;
  } catch (...) {  // out of memory: nothing was replaced
    g_paths.erase(path);
    return false;
  }
}

bool IniFileWriteInterrupted(const std::string& path) {
  std::lock_guard<std::mutex> guard(g_mutex);
  std::optional<FolderAndName> file = FileOfPath(path);
  if (!file) return false;
  UniqueFd fd(::openat(file->folder.get(), file->name.c_str(),
                       O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW));
  struct stat status {};
  if (!fd.valid() || ::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode) ||
      !TrustedFile(file->folder.get(), status)) {
    return false;
  }
  return FindJournal(file->folder.get(), file->name, fd.get()).replay.has_value();
}

void FlushIniFileFolder(const std::string& path) {
  std::lock_guard<std::mutex> guard(g_mutex);
  auto state = g_paths.find(path);
  if (state == g_paths.end() || !state->second.unflushed_folder.valid()) return;
  Synced(state->second.unflushed_folder.get(), IniFileStep::kFolderFlushed);
  state->second.unflushed_folder.Reset();
}

void RecordIniFileSteps(std::vector<IniFileStep>* steps) {
  std::lock_guard<std::mutex> guard(g_mutex);
  g_steps = steps;
}

IniFileTraffic IniFileTrafficSoFar() {
  std::lock_guard<std::mutex> guard(g_mutex);
  return g_traffic;
}
