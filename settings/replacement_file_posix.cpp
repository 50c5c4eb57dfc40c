#include "settings/replacement_file_posix.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <string>

#include "settings/file_folder_posix.h"

namespace {

constexpr std::string_view kTemporaryMark = ".tmp-";
// A named replacement file is locked right after it is made; one that is
// unlocked and older than this belongs to no write in progress.
constexpr std::time_t kOldestLiveUnlocked = 60;

// Unnamed files need a way to give them a name afterwards: linkat with
// AT_EMPTY_PATH (which needs a capability) or through /proc.
bool UnnamedFilesCanBeNamed() {
  static const bool can = ::geteuid() == 0 || ::access("/proc/self/fd", X_OK) == 0;
  return can;
}

std::string TemporaryName(const std::string& name) {
  static std::atomic<unsigned> counter{0};
  unsigned long long stamp =
      static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
  char suffix[64];
  std::snprintf(suffix, sizeof suffix, "%ld-%u-%llx", static_cast<long>(::getpid()),
                counter.fetch_add(1), stamp & 0xFFFFFFFFull);
  return CompanionName(name, kTemporaryMark) + suffix;
}

void LockNew(int fd) {
  // Only a sign for RemoveStaleReplacements; where locks fail it goes by
  // the writer's process alone.
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EINTR) {
  }
}

bool IsUnsupported(int error) { return error == ENOTSUP || error == EOPNOTSUPP; }

int OpenUnnamed(Disk& disk, int folder_fd, const std::string& name, mode_t mode) {
  if (!disk.Allows(DiskStep::kUnnamedFileMade, name)) return -1;
  return ::openat(folder_fd, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
}

// Reads an extended attribute list or value, growing the buffer as needed.
template <typename Call>
bool ReadGrowing(std::string& buffer, Call call) {
  for (int tries = 0; tries < 8; ++tries) {
    ssize_t size = call(nullptr, 0);
    if (size < 0) return false;
    buffer.resize(static_cast<std::size_t>(size));
    if (size == 0) return true;
    ssize_t got = call(buffer.data(), buffer.size());
    if (got >= 0) {
      buffer.resize(static_cast<std::size_t>(got));
      return true;
    }
    if (errno != ERANGE) return false;  // ERANGE: it grew in between
  }
  return false;
}

bool CopyExtendedAttributes(int from, int to) {
  std::string names;
  if (!ReadGrowing(names, [&](char* buffer, std::size_t size) {
        return ::flistxattr(from, buffer, size);
      })) {
    return IsUnsupported(errno);
  }
  std::string value;
  for (std::size_t at = 0; at < names.size();) {
    const char* name = names.c_str() + at;
    at += std::char_traits<char>::length(name) + 1;
    if (!ReadGrowing(value, [&](char* buffer, std::size_t size) {
          return ::fgetxattr(from, name, buffer, size);
        })) {
      if (errno == ENODATA) continue;  // removed in between
      return false;
    }
    if (::fsetxattr(to, name, value.data(), value.size(), 0) != 0 && !IsUnsupported(errno) &&
        errno != EPERM && errno != EACCES) {
      return false;
    }
  }
  return true;
}

bool LinkUnnamed(int fd, int folder_fd, const std::string& name) {
  if (::linkat(fd, "", folder_fd, name.c_str(), AT_EMPTY_PATH) == 0) return true;
  if (errno == EEXIST) return false;
  char proc_path[64];
  std::snprintf(proc_path, sizeof proc_path, "/proc/self/fd/%d", fd);
  return ::linkat(AT_FDCWD, proc_path, folder_fd, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

// The writer's process of a replacement file named for `name`, or 0 when the
// name is not of that naming.
pid_t WriterOf(std::string_view entry, std::string_view prefix) {
  if (entry.substr(0, prefix.size()) != prefix) return 0;
  entry.remove_prefix(prefix.size());
  pid_t pid = 0;
  std::size_t digits = 0;
  for (; digits < entry.size() && entry[digits] >= '0' && entry[digits] <= '9'; ++digits) {
    if (digits > 9) return 0;
    pid = pid * 10 + (entry[digits] - '0');
  }
  if (digits == 0 || digits >= entry.size() || entry[digits] != '-') return 0;
  return pid;
}

bool ProcessIsGone(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

}  // namespace

std::optional<ReplacementFile> ReplacementFile::Create(Disk& disk, int folder_fd,
                                                       const std::string& name, mode_t mode) {
  if (UnnamedFilesCanBeNamed()) {
    UniqueFd fd(OpenUnnamed(disk, folder_fd, name, mode));
    if (fd.valid()) {
      LockNew(fd.get());
      return ReplacementFile(folder_fd, name, std::move(fd), "");
    }
    // Kernels and file systems without O_TMPFILE say so in one of these.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return std::nullopt;
  }
  for (int tries = 0; tries < 100; ++tries) {
    std::string temporary = TemporaryName(name);
    UniqueFd fd(::openat(folder_fd, temporary.c_str(),
                         O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
    if (fd.valid()) {
      LockNew(fd.get());
      return ReplacementFile(folder_fd, name, std::move(fd), std::move(temporary));
    }
    if (errno != EEXIST && errno != EINTR) return std::nullopt;
  }
  return std::nullopt;
}

ReplacementFile::~ReplacementFile() {
  if (!temporary_name_.empty()) ::unlinkat(folder_fd_, temporary_name_.c_str(), 0);
}

bool ReplacementFile::KeepAttributesOf(int old_fd, const struct stat& old) {
  // In this order: a change of owner drops some attributes (file
  // capabilities) and the set-ID bits, and setting an ACL sets group bits.
  if (::fchown(fd(), old.st_uid, old.st_gid) != 0) {
    // Not allowed: the file becomes the writer's, as with any replacement.
  }
  return CopyExtendedAttributes(old_fd, fd()) && ::fchmod(fd(), old.st_mode & 07777) == 0;
}

bool ReplacementFile::Flush() { return ::fsync(fd()) == 0; }

bool ReplacementFile::GiveTemporaryName() {
  if (!temporary_name_.empty()) return true;
  for (int tries = 0; tries < 100; ++tries) {
    std::string temporary = TemporaryName(name_);
    if (LinkUnnamed(fd(), folder_fd_, temporary)) {
      temporary_name_ = std::move(temporary);
      return true;
    }
    if (errno != EEXIST) return false;
  }
  return false;
}

bool ReplacementFile::ReplaceName() {
  // rename cannot take an unnamed file: it gets a temporary name first.
  if (!GiveTemporaryName()) return false;
  if (::renameat(folder_fd_, temporary_name_.c_str(), folder_fd_, name_.c_str()) != 0) {
    return false;
  }
  temporary_name_.clear();
  return true;
}

bool ReplacementFile::TakeFreeName() {
  if (temporary_name_.empty()) return LinkUnnamed(fd(), folder_fd_, name_);
  if (::renameat2(folder_fd_, temporary_name_.c_str(), folder_fd_, name_.c_str(),
                  RENAME_NOREPLACE) != 0) {
    if (errno != EINVAL && errno != ENOSYS) return false;
    // No RENAME_NOREPLACE here: a hard link cannot replace either.
    if (::linkat(folder_fd_, temporary_name_.c_str(), folder_fd_, name_.c_str(), 0) != 0) {
      return false;
    }
    ::unlinkat(folder_fd_, temporary_name_.c_str(), 0);
  }
  temporary_name_.clear();
  return true;
}

UniqueFd ReplacementFile::Release() {
  while (::flock(fd(), LOCK_UN) != 0 && errno == EINTR) {
  }
  return std::move(fd_);
}

void RemoveStaleReplacements(Disk& disk, int folder_fd, const std::vector<std::string>& names) {
  if (!disk.Allows(DiskStep::kFolderListed, ".")) return;
  int listing_fd = ::openat(folder_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing_fd < 0) return;
  DIR* listing = ::fdopendir(listing_fd);
  if (!listing) {
    ::close(listing_fd);
    return;
  }
  std::vector<std::string> prefixes;
  for (const std::string& name : names) prefixes.push_back(CompanionName(name, kTemporaryMark));
  const pid_t self = ::getpid();
  struct stat folder {};
  if (::fstat(folder_fd, &folder) != 0) {
    ::closedir(listing);
    return;
  }
  while (const dirent* entry = ::readdir(listing)) {
    pid_t writer = 0;
    for (const std::string& prefix : prefixes) {
      if (writer <= 0) writer = WriterOf(entry->d_name, prefix);
    }
    if (writer <= 0 || writer == self) continue;
    // Only a regular file that may be trusted is opened: a pipe there is
    // not waited on, and another user's file is left alone.
    struct stat listed {};
    if (::fstatat(folder_fd, entry->d_name, &listed, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(listed.st_mode) || !MayTrust(folder, listed) ||
        !disk.Allows(DiskStep::kDebrisOpened, entry->d_name)) {
      continue;
    }
    UniqueFd fd(::openat(folder_fd, entry->d_name,
                         O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat status {};
    if (!fd.valid() || ::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode) ||
        status.st_dev != listed.st_dev || status.st_ino != listed.st_ino) {
      continue;
    }
    bool locks_work = true;
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
      if (errno == EWOULDBLOCK || errno == EINTR) continue;  // its writer is at work
      locks_work = false;
    }
    bool old = std::time(nullptr) - status.st_mtime > kOldestLiveUnlocked;
    if (!ProcessIsGone(writer) && !(locks_work && old)) continue;
    // Still the same file under that name?
    struct stat named {};
    if (::fstatat(folder_fd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        named.st_dev == status.st_dev && named.st_ino == status.st_ino) {
      ::unlinkat(folder_fd, entry->d_name, 0);
    }
  }
  ::closedir(listing);
}
