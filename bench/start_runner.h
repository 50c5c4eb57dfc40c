#pragma once
// One measured start of a program, as the kernel accounts for it: wall
// time, processor time, peak memory and the bytes it read and wrote.

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

struct StartSample {
  double wall_ms = 0;
  double cpu_ms = 0;   // user and system time
  double peak_mb = 0;  // the peak resident set
  // rchar and wchar of /proc/<pid>/io: every byte that the process's read
  // and write calls moved, files, pipes and the display connection alike.
  uint64_t read_bytes = 0;
  uint64_t written_bytes = 0;
};

struct StartCommand {
  std::vector<std::string> argv;  // argv[0] is a path; no PATH lookup
  std::string folder;             // the working folder
};

/// Makes this process the reaper of the descendants it orphans, so that
/// the programs a measured start hands on come back here to be waited for.
void BecomeSubreaper();

/// Runs `command` once to its end, standard input on /dev/null and its
/// output appended to `log_fd`, and measures it from just before it is made
/// to the moment it has ended. Then waits, up to `tail_limit`, for the
/// programs it left behind, so that the next start finds the machine quiet.
/// Throws std::runtime_error when it cannot be started, ends other than with
/// exit code 0, or takes longer than `limit`.
StartSample MeasureStart(const StartCommand& command, int log_fd, std::chrono::seconds limit,
                         std::chrono::seconds tail_limit = std::chrono::seconds(20));
