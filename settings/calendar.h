#pragma once
// Day numbers: whole days counted from 30 December 1899 (day 0) in the
// proleptic Gregorian calendar, held as a double with no fraction so that
// they compare exactly and tomorrow is today plus one.

#include <optional>

using DayNumber = double;

struct CivilDate {
  int year = 0;   // 1..9999
  int month = 0;  // 1..12
  int day = 0;    // 1..length of the month
  bool operator==(const CivilDate&) const = default;
};

bool IsLeapYear(int year);
int DaysInMonth(int year, int month);

/// The day number of a date, or nothing when the three do not form a valid
/// date of the years 1 to 9999.
std::optional<DayNumber> DayNumberOf(int year, int month, int day);

/// The date of a day number within -693593 (1 January 1) and 2958465
/// (31 December 9999).
CivilDate DateOf(DayNumber day);

/// 0 for Sunday .. 6 for Saturday.
int DayOfWeek(DayNumber day);

inline DayNumber NextDay(DayNumber day) { return day + 1; }

/// Where today comes from; tests replace it with a fixed or stepping date.
class Clock {
 public:
  virtual ~Clock() = default;
  /// The local calendar date, read afresh at every call.
  virtual CivilDate Today() const = 0;
};

/// The machine's local clock.
const Clock& SystemClock();

/// The day number of the clock's date; asked afresh at every call.
DayNumber TodayDayNumber(const Clock& clock);
