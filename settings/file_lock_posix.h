#pragma once
// Advisory locks (flock) with a bounded wait. Another process may hold the
// settings file's lock for as long as it likes (`flock file sleep 600`); the
// launcher waits for it only so long, then goes on without the lock, as on a
// file system that has no locks.

#include <chrono>

/// How long, in all, one process waits for the locks of one file.
inline constexpr std::chrono::milliseconds kLockWaitLimit{3000};

/// The time a process may still spend waiting for the locks of one file.
/// Every wait that ends without the lock takes from it, so a start that
/// writes several times under a lock held for long waits the limit once, not
/// once per write. A wait that ends with the lock takes nothing: it waited
/// for other writers that each held the lock for a moment (launchers started
/// together), and however long their queue, no write goes on unguarded.
class LockWait {
 public:
  explicit LockWait(std::chrono::nanoseconds limit = kLockWaitLimit) : left_(limit) {}

  enum class Kind { kShared, kExclusive };
  /// Takes the lock on `fd` and returns true, waiting while another holder
  /// has it and time is left. False, without a lock, once the time is spent
  /// or when the file system offers no locks: the caller goes on unguarded.
  bool Lock(int fd, Kind kind);
  /// Whether time is left.
  bool TimeLeft() const { return left_.count() > 0; }

 private:
  std::chrono::nanoseconds left_;
};

/// Gives up the lock on `fd` (a descriptor kept open after its work is done
/// must not go on holding it).
void Unlock(int fd);
