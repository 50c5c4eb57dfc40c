#pragma once
// Runs a part of a test as a user whom file permissions apply to, for the
// tests of writes that permissions refuse (root ignores them).

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>

#include "settings/testing/temp_dir.h"

/// Waits for a child and gives its exit code, or -1 when it did not exit.
inline int WaitFor(pid_t child) {
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

/// What RunUnprivileged gives when no such child can be had.
inline constexpr int kUnprivilegedUnavailable = 77;

/// Runs `body` in a child process that file permissions apply to: as the
/// user nobody (65534) when the test runs as root, otherwise as the test's
/// own user. Gives 0 when `body` returned true, 1 when it returned false and
/// kUnprivilegedUnavailable when no such child can be had. `dir` is opened
/// to everyone, so that nobody may enter it.
inline int RunUnprivileged(const TempDir& dir, const std::function<bool()>& body) {
  // Probes: a child for whom permissions hold can read the one and not the other.
  std::string readable = dir.File(".probe-readable"), closed = dir.File(".probe-closed");
  TempDir::WriteFile(readable, "x");
  TempDir::WriteFile(closed, "x");
  std::filesystem::permissions(dir.path(), std::filesystem::perms::all);
  ::chmod(readable.c_str(), 0644);
  ::chmod(closed.c_str(), 0000);
  pid_t child = ::fork();
  if (child == 0) {
    if (::geteuid() == 0) {
      if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) {
        ::_exit(kUnprivilegedUnavailable);
      }
    }
    int can_read = ::open(readable.c_str(), O_RDONLY);
    int can_read_closed = ::open(closed.c_str(), O_RDONLY);
    if (can_read < 0 || can_read_closed >= 0) ::_exit(kUnprivilegedUnavailable);
    ::_exit(body() ? 0 : 1);
  }
  int code = WaitFor(child);
  ::unlink(readable.c_str());
  ::unlink(closed.c_str());
  return code;
}

/// Runs `body` in a child process as the user and group nobody (65534): a
/// second user, for the files another user puts in a folder. Gives 0 when
/// `body` returned true, 1 when it returned false, kUnprivilegedUnavailable
/// when the test does not run as root.
inline int RunAsNobody(const std::function<bool()>& body) {
  if (::geteuid() != 0) return kUnprivilegedUnavailable;
  pid_t child = ::fork();
  if (child == 0) {
    if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) {
      ::_exit(kUnprivilegedUnavailable);
    }
    ::_exit(body() ? 0 : 1);
  }
  return WaitFor(child);
}

/// RunUnprivileged that skips the test when no such child can be had and
/// otherwise expects `body` to return true.
#define RUN_UNPRIVILEGED(dir, ...)                                             \
  do {                                                                         \
    int code_ = RunUnprivileged(dir, __VA_ARGS__);                             \
    if (code_ == kUnprivilegedUnavailable)                                     \
      GTEST_SKIP() << "needs root (to become nobody) or an unprivileged user"; \
    EXPECT_EQ(code_, 0) << "the unprivileged child's checks failed";           \
  } while (0)
