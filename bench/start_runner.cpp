#include "bench/start_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace {

double Milliseconds(const timeval& time) { return time.tv_sec * 1e3 + time.tv_usec / 1e3; }

double Now() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// With fork, not posix_spawn: a child that shares our memory until it
// execs (as posix_spawn's does) inherits our peak memory as its own, so a
// runner that once held a large file would inflate every start's peak.
// After fork the child starts from our present memory, which is small.
pid_t Spawn(const StartCommand& command, int log_fd) {
  std::vector<char*> argv;
  for (const std::string& word : command.argv) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  int null_fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
  pid_t child = fork();
  if (child == 0) {
    // Only async-signal-safe calls until exec.
    dup2(null_fd, STDIN_FILENO);
    dup2(log_fd, STDOUT_FILENO);
    dup2(log_fd, STDERR_FILENO);
    if (chdir(command.folder.c_str()) == 0) execve(argv[0], argv.data(), environ);
    _exit(127);
  }
  if (null_fd >= 0) close(null_fd);
  if (child < 0) throw std::runtime_error("cannot start " + command.argv[0]);
  return child;
}

// rchar and wchar of a process that has ended but is not reaped yet.
void ReadIoCounters(pid_t pid, StartSample& sample) {
  std::ifstream io("/proc/" + std::to_string(pid) + "/io");
  std::string name;
  uint64_t value;
  while (io >> name >> value) {
    if (name == "rchar:") sample.read_bytes = value;
    if (name == "wchar:") sample.written_bytes = value;
  }
}

// Reaps whatever the start left behind once it has ended, as it ends.
void WaitForTail(std::chrono::seconds limit) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    pid_t pid = waitpid(-1, nullptr, WNOHANG);
    if (pid < 0) return;  // no descendant left
    if (pid > 0) continue;
    if (std::chrono::steady_clock::now() > deadline) {
      std::fprintf(stderr, "start_bench: a started program is still running; not waiting\n");
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

}  // namespace

void BecomeSubreaper() { prctl(PR_SET_CHILD_SUBREAPER, 1); }

StartSample MeasureStart(const StartCommand& command, int log_fd, std::chrono::seconds limit,
                         std::chrono::seconds tail_limit) {
  double start = Now();
  pid_t child = Spawn(command, log_fd);
  int pidfd = static_cast<int>(syscall(SYS_pidfd_open, child, 0));
  pollfd ended{pidfd, POLLIN, 0};
  int ready = pidfd < 0 ? -1 : poll(&ended, 1, static_cast<int>(limit.count() * 1000));
  StartSample sample;
  sample.wall_ms = Now() - start;
  if (pidfd >= 0) close(pidfd);
  if (ready == 0) {
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    throw std::runtime_error(command.argv[0] + " took longer than " +
                             std::to_string(limit.count()) + " s");
  }

  siginfo_t info{};
  waitid(P_PID, child, &info, WEXITED | WNOWAIT);
  ReadIoCounters(child, sample);
  int status = 0;
  rusage usage{};
  while (wait4(child, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  sample.cpu_ms = Milliseconds(usage.ru_utime) + Milliseconds(usage.ru_stime);
  sample.peak_mb = usage.ru_maxrss / 1024.0;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw std::runtime_error(command.argv[0] + " ended with status " + std::to_string(status));
  }
  WaitForTail(tail_limit);
  return sample;
}
