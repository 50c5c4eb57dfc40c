#include <windows.h>

#include <string>

#include "base/executable_path.h"

std::string ExecutablePath() {
  char buffer[261];
  DWORD length = GetModuleFileNameA(nullptr, buffer, sizeof buffer);
  return std::string(buffer, length);
}

std::string_view PathDelimiters() { return "\\:"; }
