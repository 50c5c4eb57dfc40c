#pragma once
// A clock for tests: today is whatever the test sets. It can also move on
// from one read to the next, as a real clock does at midnight.

#include <cstddef>
#include <utility>
#include <vector>

#include "settings/calendar.h"

class FakeClock : public Clock {
 public:
  explicit FakeClock(CivilDate today) : days_{today} {}

  /// Each read takes the next date of the script; the last one stays.
  CivilDate Today() const override {
    const CivilDate today = days_[next_];
    if (next_ + 1 < days_.size()) ++next_;
    return today;
  }

  /// Every read from now on gives `today`.
  void Set(CivilDate today) { Script({today}); }
  /// Moves today on by whole days.
  void Advance(int days) {
    const CivilDate today = days_[next_];
    Set(DateOf(*DayNumberOf(today.year, today.month, today.day) + days));
  }
  /// The reads from now on give `days` in turn, then the last of them for
  /// good. An empty script keeps today as it is.
  void Script(std::vector<CivilDate> days) {
    if (days.empty()) return;
    days_ = std::move(days);
    next_ = 0;
  }

 private:
  std::vector<CivilDate> days_;
  mutable std::size_t next_ = 0;
};
