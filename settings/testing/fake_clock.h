#pragma once
// A clock for tests: today is whatever the test sets.

#include "settings/calendar.h"

class FakeClock : public Clock {
 public:
  explicit FakeClock(CivilDate today) : today_(today) {}
  CivilDate Today() const override { return today_; }
  void Set(CivilDate today) { today_ = today; }
  /// Moves today on by whole days.
  void Advance(int days) { today_ = DateOf(*DayNumberOf(today_.year, today_.month, today_.day) + days); }

 private:
  CivilDate today_;
};
