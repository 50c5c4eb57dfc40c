/*
 * Turns a path into an open folder descriptor and judges and names files beside the settings file.
 * OpenFolderOf splits off the last name and passes the rest to OpenFolder, which takes a short
 * path in one open and walks a long one from descriptor to descriptor. Both ways end in
 * OpenReadable, so the result is readable where permissions allow it.
 */
#include "settings/file_folder_posix.h"

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <cerrno>

namespace {

// Where a name may have 255 bytes, the dot and these 200 leave 54 for the suffix.
constexpr std::size_t kLongestNamePart = 200;

// The longest piece of a path given to one open: the kernel takes paths
// shorter than PATH_MAX bytes.
constexpr std::size_t kLongestPiece = PATH_MAX - 1;

UniqueFd OpenReadable(int base, const char* path) {
  UniqueFd fd(::openat(base, path, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  // O_PATH needs no read permission on the folder itself; if a folder on the way denied the
  // search, the second open fails too.
  if (!fd.valid() && errno == EACCES) {
    fd.Reset(::openat(base, path, O_PATH | O_DIRECTORY | O_CLOEXEC));
  }
  return fd;
}

}  // namespace

UniqueFd OpenFolder(int base, std::string_view path) {
  if (path.empty()) path = ".";
  if (path.size() <= kLongestPiece) return OpenReadable(base, std::string(path).c_str());
  // Piece by piece, each cut at a slash; the folders on the way need only
  // be searched.
  UniqueFd at;
  if (path.front() == '/') {
    at.Reset(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!at.valid()) return at;
  }
  while (!path.empty()) {
    std::size_t cut = path.size();
    if (cut > kLongestPiece) {
      // With a PATH_MAX of 4096, a slash at index 4095 still serves: the piece before it has 4095
      // bytes.
      cut = path.rfind('/', kLongestPiece);
      if (cut == std::string_view::npos || cut == 0) {
        errno = ENAMETOOLONG;  // a single name longer than any the kernel takes
        return UniqueFd();
      }
    }
    const std::string piece(path.substr(0, cut));
    // The slashes after the cut must go as well: a rest beginning with one would be absolute, and
    // openat would ignore `from`.
    path.remove_prefix(cut);
    while (!path.empty() && path.front() == '/') path.remove_prefix(1);
    const int from = at.valid() ? at.get() : base;
    UniqueFd next = path.empty()
                        ? OpenReadable(from, piece.c_str())
                        : UniqueFd(::openat(from, piece.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!next.valid()) return next;
    at = std::move(next);
  }
  return at;
}

std::optional<FolderAndName> OpenFolderOf(int base, std::string_view path) {
  const std::size_t slash = path.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  if (name.empty()) {
    errno = path.empty() ? ENOENT : EISDIR;
    return std::nullopt;
  }
  std::string_view folder = ".";
  // For "/file.ini" the part before the slash is empty, which OpenFolder would take as ".".
  if (slash == 0) {
    folder = "/";
  } else if (slash != std::string_view::npos) {
    folder = path.substr(0, slash);
  }
  UniqueFd fd = OpenFolder(base, folder);
  if (!fd.valid()) return std::nullopt;
  return FolderAndName{std::move(fd), std::string(name)};
}

bool CanRead(int fd) {
  int flags = ::fcntl(fd, F_GETFL);
  return flags >= 0 && !(flags & O_PATH);
}

std::string CompanionName(std::string_view name, std::string_view suffix) {
  std::string companion = ".";
  companion.append(name.substr(0, kLongestNamePart));
  companion.append(suffix);
  return companion;
}

bool MayTrust(const struct stat& folder, const struct stat& file) {
  const bool others_may_write = (folder.st_mode & (S_IWGRP | S_IWOTH)) != 0;
  return !others_may_write || file.st_uid == ::geteuid() || file.st_uid == folder.st_uid;
}
