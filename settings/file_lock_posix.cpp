#include "settings/file_lock_posix.h"

#include <sys/file.h>

#include <algorithm>
#include <cerrno>
#include <thread>

namespace {

// flock has no timeout: the wait polls, from short steps (most waits are
// for another launcher's write of a few milliseconds) up to this one.
constexpr std::chrono::microseconds kFirstStep{200};
constexpr std::chrono::microseconds kLongestStep{20000};

enum class Attempt { kLocked, kHeld, kNoLocks };

Attempt TryLock(int fd, int operation) {
  for (;;) {
    if (::flock(fd, operation | LOCK_NB) == 0) return Attempt::kLocked;
    if (errno == EINTR) continue;
    return errno == EWOULDBLOCK ? Attempt::kHeld : Attempt::kNoLocks;
  }
}

}  // namespace

bool LockWait::Lock(int fd, Kind kind) {
  const int operation = kind == Kind::kShared ? LOCK_SH : LOCK_EX;
  std::chrono::nanoseconds step = kFirstStep;
  const std::chrono::nanoseconds left_before = left_;
  for (;;) {
    switch (TryLock(fd, operation)) {
      case Attempt::kLocked:
        // A wait that ends with the lock was for writers that got through.
        left_ = left_before;
        return true;
      case Attempt::kNoLocks:
        return false;
      case Attempt::kHeld:
        break;
    }
    if (!TimeLeft()) return false;
    auto before = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::min(step, left_));
    left_ -= std::chrono::steady_clock::now() - before;
    step = std::min<std::chrono::nanoseconds>(step * 2, kLongestStep);
  }
}

void Unlock(int fd) {
  while (::flock(fd, LOCK_UN) != 0 && errno == EINTR) {
  }
}
