#include "settings/ini_file_posix.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <map>
#include <mutex>

#include "settings/file_lock_posix.h"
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

// ------------------------------------------------------------ file names

std::string FolderOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The path of the file itself: symbolic links followed, a dangling link
// giving the path it points to (where the file will be created). Folders on
// the way are left to the kernel; new files only have to share the file's
// folder.
std::string FollowLinks(std::string path) {
  for (int links = 0; links < kMaxLinks; ++links) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return path;
    std::string target(static_cast<std::size_t>(status.st_size > 0 ? status.st_size : 256) + 1,
                       '\0');
    for (;;) {
      ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
      if (length < 0) return path;
      if (static_cast<std::size_t>(length) < target.size()) {
        target.resize(static_cast<std::size_t>(length));
        break;
      }
      target.resize(target.size() * 2);
    }
    if (target.empty()) return path;
    path = target.front() == '/' ? target : FolderOf(path) + "/" + target;
  }
  return path;  // a loop: opening it fails with ELOOP
}

// The file's folder, to create, rename and remove files in. Opened for
// reading where allowed (to lock it, list it and flush it); a folder that
// may be written but not read is still used, without those.
UniqueFd OpenFolder(const std::string& folder) {
  UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd.valid() && errno == EACCES) {
    fd.Reset(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  }
  return fd;
}

bool CanRead(int fd) {
  int flags = ::fcntl(fd, F_GETFL);
  return flags >= 0 && !(flags & O_PATH);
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
  char chunk[65536];
  for (off_t at = static_cast<off_t>(got);; at += static_cast<off_t>(got)) {
    if (!ReadAt(fd, chunk, sizeof chunk, at, got)) return false;
    if (got == 0) return true;
    text.append(chunk, got);
  }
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

// A journal left by an in-place write that did not finish: its text is the
// file's. False when there is none (or it cannot be read).
bool ReadJournal(int folder_fd, const std::string& name, FileText& content) {
  std::string journal = CompanionName(name, kJournalSuffix);
  UniqueFd fd(::openat(folder_fd, journal.c_str(),
                       O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  struct stat status {};
  return fd.valid() && ::fstat(fd.get(), &status) == 0 && S_ISREG(status.st_mode) &&
         ReadFileText(fd.get(), status, content);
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

// Writes the content as changed by `edit` to `fd` from its start, in the
// content's encoding, and gives the number of bytes written.
std::optional<off_t> WriteText(int fd, const FileText& content, const IniEdit& edit) {
  std::string_view text = content.text;
  const std::string_view pieces[] = {text.substr(0, edit.begin), edit.insert,
                                     text.substr(edit.end)};
  off_t at = 0;
  if (content.encoding == FileEncoding::kBytes) {
    for (std::string_view piece : pieces) {
      if (!WriteAt(fd, piece, at)) return std::nullopt;
      at += static_cast<off_t>(piece.size());
    }
    return at;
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
  return at;
}

// Puts the changed content in place of `name` through a new file.
std::optional<UniqueFd> ReplaceFile(int folder_fd, const std::string& name, int old_fd,
                                    const struct stat& old, const FileText& content,
                                    const IniEdit& edit) {
  std::optional<ReplacementFile> replacement = ReplacementFile::Create(folder_fd, name, 0600);
  if (!replacement || !replacement->KeepAttributesOf(old_fd, old) ||
      !WriteText(replacement->fd(), content, edit) || !replacement->Flush() ||
      !replacement->ReplaceName()) {
    return std::nullopt;
  }
  ++g_traffic.replacements;
  return replacement->Release();
}

// Writes the whole text from the start of `fd` and cuts the file there.
bool OverwriteInPlace(int fd, const FileText& content, const IniEdit& edit) {
  std::optional<off_t> size = WriteText(fd, content, edit);
  return size && ::ftruncate(fd, *size) == 0 && ::fsync(fd) == 0;
}

// Writes the changed content into the file open as `fd` itself, safe from a
// crash by the journal (see the header).
bool RewriteInPlace(int folder_fd, const std::string& name, int fd, const FileText& content,
                    const IniEdit& edit) {
  const std::string journal = CompanionName(name, kJournalSuffix);
  std::optional<ReplacementFile> replacement = ReplacementFile::Create(folder_fd, journal, 0600);
  if (!replacement || !WriteText(replacement->fd(), content, edit) || !replacement->Flush() ||
      !replacement->ReplaceName()) {
    return false;
  }
  replacement.reset();
  if (::fsync(folder_fd) != 0) {
    ::unlinkat(folder_fd, journal.c_str(), 0);
    return false;
  }
  // Blocks for the growth first, so that a full disk shows before the file
  // is touched (where the file system can say so).
  off_t size = static_cast<off_t>(edit.SizeAfter(content.text.size()));
  if (content.encoding != FileEncoding::kBytes) size = 2 * size + 3;  // at most 2 bytes a byte
  if (::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, size) != 0 && (errno == ENOSPC || errno == EDQUOT)) {
    ::unlinkat(folder_fd, journal.c_str(), 0);
    return false;
  }
  if (!OverwriteInPlace(fd, content, edit)) {
    // Put the old text back; if even that fails, the journal stays, and
    // with it the new text for every reader.
    if (OverwriteInPlace(fd, content, IniEdit{})) ::unlinkat(folder_fd, journal.c_str(), 0);
    return false;
  }
  ::unlinkat(folder_fd, journal.c_str(), 0);
  ++g_traffic.in_place_writes;
  return true;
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
Outcome CreateFile(int folder_fd, const std::string& name, PathState& state,
                   const WriteRequest& request) {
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
  if (!file || !WriteText(file->fd(), content, *edit) || !file->Flush()) return Outcome::kFailed;
  if (!file->TakeFreeName()) return errno == EEXIST ? Outcome::kRetry : Outcome::kFailed;
  ++g_traffic.replacements;
  Follow(content, *edit);
  Remember(state, file->Release(), std::move(content));
  RemoveStaleReplacements(folder_fd, name);
  return Outcome::kDone;
}

Outcome WriteOnce(const std::string& path, PathState& state, const WriteRequest& request) {
  const std::string file = FollowLinks(path);
  const std::string name = NameOf(file);
  UniqueFd folder = OpenFolder(FolderOf(file));
  if (!folder.valid()) return Outcome::kFailed;
  // Opened for writing although only read at first: a file that may not be
  // written fails the write, as on Windows. O_NONBLOCK keeps a pipe from
  // blocking the open; it changes nothing for a regular file.
  UniqueFd fd(::openat(folder.get(), name.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (!fd.valid()) {
    return errno == ENOENT ? CreateFile(folder.get(), name, state, request) : Outcome::kFailed;
  }
  struct stat status {};
  if (::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode)) return Outcome::kFailed;
  const bool locked = state.lock_wait.Lock(fd.get(), LockWait::Kind::kExclusive);
  // A writer that held the lock before us has replaced the file: the name
  // then stands for another inode than the one locked, and we start again.
  struct stat named {};
  if (::fstatat(folder.get(), name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
      !S_ISREG(named.st_mode) || named.st_dev != status.st_dev || named.st_ino != status.st_ino) {
    return Outcome::kRetry;
  }
  ReadStatus read;  // as it is under the lock
  if (::fstat(fd.get(), &read.status) != 0) return Outcome::kFailed;
  status = read.status;

  // The text to change: a journal's, else the copy's while it is the file's.
  std::optional<CachedFile> cached = std::move(state.cached);
  state.cached.reset();
  FileText content;
  UniqueFd pin;
  const bool from_journal = ReadJournal(folder.get(), name, content);
  if (!from_journal) {
    if (cached && cached->trusted && cached->signature == Signature(status)) {
      content = std::move(cached->content);
      pin = std::move(cached->pin);
    } else if (!ReadFileText(fd.get(), status, content)) {
      return Outcome::kFailed;
    }
  }
  // The copy, unless its text is the journal's, stays the file's whatever
  // happens below until the file is changed.
  auto keep_unchanged = [&] {
    if (from_journal) return;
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
  if (!from_journal && edit->ChangesNothing(content.text)) {
    keep_unchanged();
    return Outcome::kDone;
  }

  if (status.st_nlink > 1 && locked && CanRead(folder.get())) {
    if (!RewriteInPlace(folder.get(), name, fd.get(), content, *edit)) {
      keep_unchanged();
      return Outcome::kFailed;
    }
    Unlock(fd.get());
    pin = std::move(fd);
  } else {
    std::optional<UniqueFd> replaced =
        ReplaceFile(folder.get(), name, fd.get(), status, content, *edit);
    if (!replaced) {
      keep_unchanged();
      return Outcome::kFailed;
    }
    pin = std::move(*replaced);
    if (from_journal) ::unlinkat(folder.get(), CompanionName(name, kJournalSuffix).c_str(), 0);
  }
  // The file is written; a copy that cannot follow is dropped, not wrong.
  try {
    Follow(content, *edit);
    Remember(state, std::move(pin), std::move(content));
  } catch (...) {
    state.cached.reset();
  }
  RemoveStaleReplacements(folder.get(), name);
  return Outcome::kDone;
  // The lock goes with the descriptor, after the rename.
}

// The path's text for a read: the copy when the file is unchanged, else
// read afresh. Null when there is nothing to read.
const FileText* TextForReading(const std::string& path, PathState& state, FileText& scratch) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
    state.cached.reset();
    return nullptr;
  }
  if (state.cached && state.cached->trusted && state.cached->signature == Signature(status)) {
    return &state.cached->content;
  }
  state.cached.reset();

  const std::string file = FollowLinks(path);
  UniqueFd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (!fd.valid() || ::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode)) return nullptr;
  // A file with several links is written in place, under the lock: a
  // reader waits for such a write to end.
  bool locked = status.st_nlink > 1 && state.lock_wait.Lock(fd.get(), LockWait::Kind::kShared);
  UniqueFd folder = OpenFolder(FolderOf(file));
  if (folder.valid() && ReadJournal(folder.get(), NameOf(file), scratch)) return &scratch;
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
                                            std::string_view key) {
  std::lock_guard<std::mutex> guard(g_mutex);
  try {
    PathState& state = g_paths[path];
    FileText scratch;
    const FileText* content = TextForReading(path, state, scratch);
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

IniFileTraffic IniFileTrafficSoFar() {
  std::lock_guard<std::mutex> guard(g_mutex);
  return g_traffic;
}
