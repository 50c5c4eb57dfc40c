#include <unistd.h>

#include <string>

#include "base/executable_path.h"

std::string ExecutablePath() {
  // The link names the executable's file even when it was started through a
  // symbolic link, so the settings file lies beside the real program.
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

std::string_view PathDelimiters() { return "/"; }
