#include <unistd.h>

#include <string>

#include "base/executable_path.h"

namespace {

std::string ReadExecutableLink() {
  // The link names the executable's file even when it was started through a
  // symbolic link, so the settings file lies beside the real program. Once
  // that file is replaced (as an install does) it names it "... (deleted)":
  // so it is read once, at start-up.
  std::string buffer(4096, '\0');
  for (;;) {
    ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length < 0) return {};
    if (static_cast<size_t>(length) < buffer.size()) {
      buffer.resize(static_cast<size_t>(length));
      return buffer;
    }
    buffer.resize(buffer.size() * 2);
  }
}

// Taken before main runs.
[[maybe_unused]] const std::string& g_taken_at_start_up = ExecutablePath();

}  // namespace

const std::string& ExecutablePath() {
  static const std::string path = ReadExecutableLink();
  return path;
}

std::string_view PathDelimiters() { return "/"; }
