#pragma once
// One daily launch decision at a time for one settings file, across
// processes. Starts made at the same moment (a double click, a login that
// runs the autostart twice) would otherwise each read the next launch date
// before the first of them has written it, and each make a rotation launch,
// or read it between that write and the write of today's program, and
// launch yesterday's program again. Held from before the decision's first
// read to after its last write, the guard lets the first start decide; each
// start that comes meanwhile waits, then finds the day's decision made and
// makes the repeat launch of the program the first one recorded.
//
// The wait is bounded: a start that another holder keeps out for longer
// than kDecisionWaitLimit decides unguarded, as where the system offers no
// lock at all. A holder that ends, by a crash too, lets the next one in.

#include <chrono>
#include <memory>
#include <string>

/// How long a start waits for the decision of another start on the same
/// settings file: as long as a write waits for the file's lock.
inline constexpr std::chrono::milliseconds kDecisionWaitLimit{3000};

class DecisionGuard {
 public:
  virtual ~DecisionGuard() = default;
  /// Waits until no other start decides on the settings file at
  /// `settings_path`, and keeps every other one out until Leave(). False,
  /// holding nothing, once the wait limit is spent or where no guard can be
  /// had: the decision then runs unguarded.
  virtual bool Enter(const std::string& settings_path) = 0;
  /// Lets the next start in; only after an Enter() that gave true.
  virtual void Leave() = 0;
};

/// The guard of this platform, waiting at most `wait_limit`.
///   Linux: an exclusive flock on the lock file ".NAME.lock" beside the
///     settings file NAME, made where missing and kept; where it cannot be
///     opened or may not be trusted, Enter says so on standard error.
///   Windows: a named mutex, its name made from the settings file's full
///     path.
std::unique_ptr<DecisionGuard> SystemDecisionGuard(
    std::chrono::milliseconds wait_limit = kDecisionWaitLimit);
