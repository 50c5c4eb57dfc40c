#pragma once
// Waiting for the programs a launcher started, once the launcher has ended.
// It starts each one with posix_spawn, which returns only once the program
// runs, and never waits for it: so when the launcher has ended, each program
// it started has either ended or runs as a process of the system. Once no
// process runs it any more, every start has left what it writes.

#include <dirent.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

/// Whether a live process runs the program at `path` (a process that has
/// ended runs nothing, though no one has reaped it yet).
inline bool AnyProcessRuns(const std::string& path) {
  std::error_code error;
  const std::string program = std::filesystem::weakly_canonical(path, error).string();
  DIR* processes = opendir("/proc");
  if (processes == nullptr) return false;
  bool runs = false;
  while (dirent* entry = readdir(processes)) {
    if (std::strtol(entry->d_name, nullptr, 10) <= 0) continue;
    char target[4096];
    const std::string link = std::string("/proc/") + entry->d_name + "/exe";
    ssize_t length = readlink(link.c_str(), target, sizeof target - 1);
    if (length > 0 && std::string(target, static_cast<size_t>(length)) == program) {
      runs = true;
      break;
    }
  }
  closedir(processes);
  return runs;
}

/// Waits until none of `programs` runs any more; false if one still runs
/// after two minutes, far beyond the slowest start, as a program that hangs.
inline bool WaitUntilNoneRuns(const std::vector<std::string>& programs) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  for (;;) {
    bool any = false;
    for (const std::string& program : programs) any = any || AnyProcessRuns(program);
    if (!any) return true;
    if (std::chrono::steady_clock::now() > give_up) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}
