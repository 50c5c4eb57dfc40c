#include <windows.h>

#include <string>

#include "base/executable_path.h"
#include "base/wide_text_win32.h"

namespace {

// Taken before main runs, as on every platform: one path for the whole
// process, whatever later happens to the file.
[[maybe_unused]] const std::string& g_taken_at_start_up = ExecutablePath();

// The longest path the wide functions take.
constexpr DWORD kLongestPath = 32768;

}  // namespace

const std::string& ExecutablePath() {
  // The wide form, so that a folder named in any script is spelled as it
  // is; held as UTF-8, as every path of the program is on Windows.
  static const std::string path = [] {
    std::wstring buffer(kLongestPath, L'\0');
    DWORD length = GetModuleFileNameW(nullptr, buffer.data(), kLongestPath);
    if (length >= kLongestPath) length = 0;
    buffer.resize(length);
    return Utf8FromWide(buffer);
  }();
  return path;
}

std::string_view PathDelimiters() { return "\\:"; }
