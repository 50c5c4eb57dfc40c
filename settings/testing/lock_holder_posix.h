#pragma once
// A child process that holds an advisory lock (flock) on a file or folder,
// as `flock FILE sleep 600` would, until the holder goes or a set time ends.

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

class LockHolder {
 public:
  enum class Kind { kShared, kExclusive };

  /// Returns once the child holds the lock. With `release_after` the child
  /// lets go and ends after that time; otherwise it holds on until this
  /// object goes.
  LockHolder(const std::string& path, Kind kind,
             std::optional<std::chrono::milliseconds> release_after = std::nullopt) {
    int ready[2];
    if (::pipe(ready) != 0) throw std::runtime_error("pipe");
    child_ = ::fork();
    if (child_ < 0) throw std::runtime_error("fork");
    if (child_ == 0) {
      ::close(ready[0]);
      int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
      if (fd < 0 || ::flock(fd, kind == Kind::kShared ? LOCK_SH : LOCK_EX) != 0) ::_exit(1);
      char done = 1;
      if (::write(ready[1], &done, 1) != 1) ::_exit(1);
      if (release_after) {
        std::this_thread::sleep_for(*release_after);
        ::_exit(0);
      }
      for (;;) ::pause();
    }
    ::close(ready[1]);
    char done = 0;
    ssize_t got = ::read(ready[0], &done, 1);
    ::close(ready[0]);
    if (got != 1) throw std::runtime_error("the child could not take the lock on " + path);
  }
  ~LockHolder() {
    ::kill(child_, SIGKILL);
    int status = 0;
    while (::waitpid(child_, &status, 0) < 0 && errno == EINTR) {
    }
  }
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;

 private:
  pid_t child_ = -1;
};
