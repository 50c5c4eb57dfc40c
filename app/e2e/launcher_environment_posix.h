#pragma once
// The environment an end-to-end test starts the built launcher with: the
// test's own, without what would reach a real display or carry the test's
// sanitizer settings; and the command that starts it on another day.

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

/// `command` run on `day` ("2030-01-02 12:00:00") by faketime's wrapper,
/// under `user_prefix` (e.g. setpriv); `command` itself when `day` is null.
/// The wrapper names a semaphore and a shared memory object after its
/// process id and ends with exit code 1 ("sem_open: File exists") where a
/// wrapper killed earlier left them under an id now reused, which a busy
/// machine soon reaches: a shell first removes them for the id that the
/// wrapper then runs under (exec keeps it), with the test's rights.
inline std::vector<std::string> OnDay(const char* day, const std::vector<std::string>& user_prefix,
                                      const std::vector<std::string>& command) {
  std::vector<std::string> whole;
  if (day) {
    whole = {"sh", "-c", "rm -f /dev/shm/sem.faketime_sem_$$ /dev/shm/faketime_shm_$$; exec \"$@\"",
             "sh"};
  }
  whole.insert(whole.end(), user_prefix.begin(), user_prefix.end());
  if (day) whole.insert(whole.end(), {"faketime", day});
  whole.insert(whole.end(), command.begin(), command.end());
  return whole;
}
