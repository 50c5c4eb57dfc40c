#pragma once
// For tests of paths longer than the kernel takes at once (PATH_MAX): a
// chain of folders made one below the other, relative to each other.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

/// Makes folders below `base` until the path of the deepest, plus
/// `room_after` more bytes, is `length` bytes long (`length` must allow one
/// folder), and gives that path. Empty when a folder cannot be made.
inline std::string MakeDeepFolder(const std::string& base, std::size_t length,
                                  std::size_t room_after = 0) {
  std::string path = base;
  int at = ::open(base.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  while (at >= 0 && path.size() + room_after < length) {
    // "/" + name: at most 200 bytes a name, at least 1.
    std::size_t left = length - room_after - path.size() - 1;
    std::size_t size = left > 250 ? 200 : left;
    const std::string name(size, 'd');
    if (::mkdirat(at, name.c_str(), 0755) != 0) break;
    int next = ::openat(at, name.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    ::close(at);
    at = next;
    path += "/" + name;
  }
  if (at < 0) return {};
  ::close(at);
  return path.size() + room_after == length ? path : std::string();
}
