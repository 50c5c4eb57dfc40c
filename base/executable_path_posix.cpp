#include <limits.h>
#include <sys/auxv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "base/executable_path.h"

namespace {

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

std::string ReadLink(const char* link) {
  std::string buffer(PATH_MAX, '\0');
  for (;;) {
    ssize_t length = ::readlink(link, buffer.data(), buffer.size());
    if (length < 0) return {};
    if (static_cast<size_t>(length) < buffer.size()) {
      buffer.resize(static_cast<size_t>(length));
      return buffer;
    }
    buffer.resize(buffer.size() * 2);
  }
}

// Where the kernel cannot name the file (a path of PATH_MAX bytes or more):
// the path the program was started by, which the kernel took and so is
// shorter, made absolute with the current folder (still the one of the
// start) and with the links of its last name followed. Used only when it
// names the very file that runs; empty otherwise.
std::string PathStartedBy() {
  struct stat running {};
  const char* started = reinterpret_cast<const char*>(::getauxval(AT_EXECFN));
  if (!started || ::stat("/proc/self/exe", &running) != 0) return {};
  std::string path = started;
  struct stat status {};
  for (int links = 0; links < 40; ++links) {
    if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) break;
    std::string target = ReadLink(path.c_str());
    if (target.empty()) return {};
    const std::size_t slash = path.rfind('/');
    path = target.front() == '/' || slash == std::string::npos ? target
                                                               : path.substr(0, slash + 1) + target;
  }
  if (::stat(path.c_str(), &status) != 0 || !SameFile(status, running)) return {};
  if (path.front() == '/') return path;
  while (path.compare(0, 2, "./") == 0) path.erase(0, 2);
  char* folder = ::getcwd(nullptr, 0);  // the C library's walk up for long ones
  if (!folder) return {};
  std::string absolute = folder;
  std::free(folder);
  if (absolute.empty() || absolute.front() != '/') return {};
  if (absolute.back() != '/') absolute += '/';
  return absolute + path;
}

std::string ReadExecutableLink() {
  // The link names the executable's file even when it was started through a
  // symbolic link, so the settings file lies beside the real program. Once
  // that file is replaced (as an install does) it names it "... (deleted)":
  // so it is read once, at start-up.
  std::string path = ReadLink("/proc/self/exe");
  if (path.empty() && errno == ENAMETOOLONG) return PathStartedBy();
  return path;
}

// Taken before main runs.
[[maybe_unused]] const std::string& g_taken_at_start_up = ExecutablePath();

}  // namespace

const std::string& ExecutablePath() {
  static const std::string path = ReadExecutableLink();
  return path;
}

std::string_view PathDelimiters() { return "/"; }
