/*
 * Reads the paths of the programs under test from the environment, in Windows form, and throws
 * when one is not given.
 */
#include <windows.h>

#include <stdexcept>

#include "app/e2e/built_programs.h"

namespace {

std::string RequiredEnvironment(const char* name) {
  char buffer[MAX_PATH * 2];
  DWORD length = GetEnvironmentVariableA(name, buffer, sizeof buffer);
  // The call returns 0 for a missing variable and, when the buffer is too small, the size needed,
  // so both ends are refused.
  if (length == 0 || length >= sizeof buffer) {
    throw std::runtime_error(std::string(name) + " must name a built program");
  }
  return WindowsFormOf(std::string(buffer, length));
}

}  // namespace

std::string WindowsFormOf(const std::string& path) {
  if (path.empty() || path.front() != '/') return path;
  std::string windows = "Z:" + path;
  for (char& c : windows) {
    if (c == '/') c = '\\';
  }
  return windows;
}

std::string LoaderExecutablePath() { return RequiredEnvironment("TOLVANE_LOADER_EXE"); }

std::string LaunchRecorderPath() { return RequiredEnvironment("TOLVANE_LAUNCH_RECORDER"); }
