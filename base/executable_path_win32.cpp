#include <windows.h>

#include <string>

#include "base/executable_path.h"

namespace {

// Taken before main runs, as on every platform: one path for the whole
// process, whatever later happens to the file.
[[maybe_unused]] const std::string& g_taken_at_start_up = ExecutablePath();

}  // namespace

const std::string& ExecutablePath() {
  static const std::string path = [] {
    char buffer[261];
    DWORD length = GetModuleFileNameA(nullptr, buffer, sizeof buffer);
    return std::string(buffer, length);
  }();
  return path;
}

std::string_view PathDelimiters() { return "\\:"; }
