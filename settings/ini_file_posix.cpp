#include "settings/ini_file_posix.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>

#include "settings/ini_text.h"

namespace {

// How often a writer starts again because another writer replaced the file
// between its open and its lock. Each retry means some other write got
// through, so this is only a guard against a livelock.
constexpr int kMaxAttempts = 1000;
// Symbolic links followed to the file, as the kernel's own limit.
constexpr int kMaxLinks = 40;

class UniqueFd {
 public:
  explicit UniqueFd(int fd = -1) : fd_(fd) {}
  ~UniqueFd() { Reset(); }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  void Reset(int fd = -1) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }
  /// Closes and reports whether the close succeeded.
  bool Close() {
    int fd = fd_;
    fd_ = -1;
    return fd < 0 || ::close(fd) == 0;
  }

 private:
  int fd_;
};

int OpenRetrying(const char* path, int flags, mode_t mode = 0) {
  for (;;) {
    int fd = ::open(path, flags, mode);
    if (fd >= 0 || errno != EINTR) return fd;
  }
}

// Waits for the exclusive advisory lock. Where the file system offers none
// (flock fails for want of support), the write goes on unlocked: still
// atomic, only no longer guarded against a second writer.
void LockExclusive(int fd) {
  while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
  }
}

bool ReadAll(int fd, std::string& text) {
  text.clear();
  struct stat status {};
  if (::fstat(fd, &status) == 0 && status.st_size > 0) {
    text.reserve(static_cast<std::size_t>(status.st_size));
  }
  char chunk[65536];
  for (;;) {
    ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got > 0) {
      text.append(chunk, static_cast<std::size_t>(got));
    } else if (got == 0) {
      return true;
    } else if (errno != EINTR) {
      return false;
    }
  }
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t put = ::write(fd, bytes.data(), bytes.size());
    if (put > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(put));
    } else if (put < 0 && errno != EINTR) {
      return false;
    }
  }
  return true;
}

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
// the way are left to the kernel; the temporary file only has to share the
// file's folder.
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

std::string TemporaryName(const std::string& file) {
  static std::atomic<unsigned> counter{0};
  unsigned long long stamp =
      static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
  char suffix[64];
  std::snprintf(suffix, sizeof suffix, ".tmp-%ld-%u-%llx", static_cast<long>(::getpid()),
                counter.fetch_add(1), stamp & 0xFFFFFFFFull);
  return FolderOf(file) + "/." + NameOf(file) + suffix;
}

void SyncFolder(const std::string& folder) {
  UniqueFd dir(OpenRetrying(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.valid()) ::fsync(dir.get());  // the rename is done; nothing to undo
}

// Puts `text` in place of `file` through a flushed temporary file in its
// folder. `old` gives the permission bits and owner to keep; without it the
// new file gets the usual 0666 less the umask.
bool ReplaceFile(const std::string& file, const std::string& text, const struct stat* old) {
  const std::string folder = FolderOf(file);
  std::string temporary;
  UniqueFd out;
  for (int tries = 0; tries < 100 && !out.valid(); ++tries) {
    temporary = TemporaryName(file);
    out.Reset(OpenRetrying(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                           old ? 0600 : 0666));
    if (!out.valid() && errno != EEXIST) return false;
  }
  if (!out.valid()) return false;

  bool ok = true;
  if (old) {
    // The owner can only be kept by a privileged writer; the bits always.
    if (::fchown(out.get(), old->st_uid, old->st_gid) != 0) {
      // Not allowed: the file becomes the writer's, as with any replacement.
    }
    ok = ::fchmod(out.get(), old->st_mode & 07777) == 0;
  }
  ok = ok && WriteAll(out.get(), text) && ::fsync(out.get()) == 0;
  ok = out.Close() && ok;
  ok = ok && ::rename(temporary.c_str(), file.c_str()) == 0;
  if (!ok) {
    ::unlink(temporary.c_str());
    return false;
  }
  SyncFolder(folder);
  return true;
}

enum class Outcome { kDone, kFailed, kRetry };

// A file that does not exist yet: created under a lock on its folder, so
// that two first writers do not replace each other's new file.
Outcome CreateFile(const std::string& file, const IniTextEdit& edit) {
  UniqueFd folder(OpenRetrying(FolderOf(file).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder.valid() && (errno == ENOENT || errno == ENOTDIR)) return Outcome::kFailed;
  // A folder that cannot be opened for reading is still tried, unlocked.
  if (folder.valid()) LockExclusive(folder.get());
  struct stat status {};
  if (::lstat(file.c_str(), &status) == 0) return Outcome::kRetry;  // someone was first
  if (errno != ENOENT) return Outcome::kFailed;
  std::optional<std::string> text = edit("");
  if (!text) return Outcome::kFailed;
  return ReplaceFile(file, *text, nullptr) ? Outcome::kDone : Outcome::kFailed;
}

Outcome UpdateOnce(const std::string& path, const IniTextEdit& edit) {
  std::string file = FollowLinks(path);
  // Opened for writing although only read here: a file that may not be
  // written fails the write, as on Windows. O_NONBLOCK keeps a pipe from
  // blocking the open; it changes nothing for a regular file.
  UniqueFd fd(OpenRetrying(file.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (!fd.valid()) return errno == ENOENT ? CreateFile(file, edit) : Outcome::kFailed;

  struct stat locked {};
  if (::fstat(fd.get(), &locked) != 0 || !S_ISREG(locked.st_mode)) return Outcome::kFailed;
  LockExclusive(fd.get());
  // A writer that held the lock before us has replaced the file: the path
  // then names another inode than the one locked, and we start again.
  struct stat named {};
  if (::lstat(file.c_str(), &named) != 0 || !S_ISREG(named.st_mode) ||
      named.st_dev != locked.st_dev || named.st_ino != locked.st_ino) {
    return Outcome::kRetry;
  }

  std::string current;
  if (!ReadAll(fd.get(), current)) return Outcome::kFailed;
  std::optional<std::string> text = edit(current);
  if (!text) return Outcome::kFailed;
  if (*text == current) return Outcome::kDone;
  // fstat again: the bits may have changed since the open.
  if (::fstat(fd.get(), &locked) != 0) return Outcome::kFailed;
  return ReplaceFile(file, *text, &locked) ? Outcome::kDone : Outcome::kFailed;
  // The lock goes with the descriptor, after the rename.
}

}  // namespace

std::string ReadIniFileText(const std::string& path) {
  try {
    UniqueFd fd(OpenRetrying(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!fd.valid()) return {};
    struct stat status {};
    if (::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode)) return {};
    std::string text;
    if (!ReadAll(fd.get(), text)) return {};
    return text;
  } catch (...) {  // out of memory for a giant file: as unreadable
    return {};
  }
}

bool UpdateIniFile(const std::string& path, const IniTextEdit& edit) {
  try {
    for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
      switch (UpdateOnce(path, edit)) {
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
    return false;
  }
}

bool WriteIniFileValue(const std::string& path, std::string_view section, std::string_view key,
                       std::string_view value) {
  return UpdateIniFile(
      path, [&](std::string_view current) { return WithIniValue(current, section, key, value); });
}
