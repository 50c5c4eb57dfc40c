#pragma once
// The environment an end-to-end test starts the built launcher with: the
// test's own, without what would reach a real display or carry the test's
// sanitizer settings.

#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

/// The test's environment without QT_*, DISPLAY and WAYLAND_DISPLAY, and with
/// ASAN_OPTIONS that let faketime preload itself ahead of a sanitizer
/// build's runtime.
inline std::vector<std::string> LauncherEnvironmentWithoutDisplay() {
  std::vector<std::string> environment;
  for (char** entry = environ; *entry; ++entry) {
    std::string variable = *entry;
    if (variable.rfind("QT_", 0) == 0 || variable.rfind("DISPLAY=", 0) == 0 ||
        variable.rfind("WAYLAND_DISPLAY=", 0) == 0 || variable.rfind("ASAN_OPTIONS=", 0) == 0) {
      continue;
    }
    environment.push_back(variable);
  }
  const char* asan = std::getenv("ASAN_OPTIONS");
  environment.push_back(std::string("ASAN_OPTIONS=") + (asan ? std::string(asan) + ":" : "") +
                        "verify_asan_link_order=0");
  return environment;
}
