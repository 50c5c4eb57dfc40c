/*
 * Converts between civil dates and day numbers by integer arithmetic on the Gregorian calendar.
 * DayNumberOf refuses bad input and counts forward from 1 January of year 1; DateOf undoes that
 * count by dividing out ever shorter spans and does not check its argument. TodayDayNumber passes
 * a clock's date through DayNumberOf and throws if it is refused.
 */
#include "settings/calendar.h"

#include <array>
#include <cmath>

#include "base/exceptions.h"

namespace {

constexpr std::array<int, 12> kMonthLengths{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// Day 0 is 30 December 1899; 1 January of year 1 is day 1 of this count.
constexpr long long kDaysBeforeYearOne = 693594;

constexpr long long kDaysIn400Years = 146097;
constexpr long long kDaysIn100Years = 36524;
constexpr long long kDaysIn4Years = 1461;
constexpr long long kDaysInYear = 365;

constexpr int kFirstYear = 1;
constexpr int kLastYear = 9999;

}  // namespace

bool IsLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

int DaysInMonth(int year, int month) {
  // Returning 0 here keeps the table index below within 0 to 11.
  if (month < 1 || month > 12) return 0;
  if (month == 2 && IsLeapYear(year)) return 29;
  return kMonthLengths[month - 1];
}

std::optional<DayNumber> DayNumberOf(int year, int month, int day) {
  if (year < kFirstYear || year > kLastYear) return std::nullopt;
  if (month < 1 || month > 12) return std::nullopt;
  if (day < 1 || day > DaysInMonth(year, month)) return std::nullopt;

  long long day_of_year = day;
  for (int earlier = 1; earlier < month; ++earlier) day_of_year += DaysInMonth(year, earlier);

  // p is the number of full years before this one, and the divisions count their leap days. For 5
  // March 2024: 738395 + 505 - 20 + 5 + 65 - 693594 = 45356.
  const long long p = year - 1;
  return static_cast<DayNumber>(365 * p + p / 4 - p / 100 + p / 400 + day_of_year -
                                kDaysBeforeYearOne);
}

CivilDate DateOf(DayNumber day) {
  // Days elapsed since 1 January of year 1, split into whole 400-, 100-, 4-
  // and 1-year spans. The last day of a 400-year span or of a 4-year span
  // belongs to its final, leap year; the spans then count one short.
  long long elapsed = static_cast<long long>(std::floor(day)) + kDaysBeforeYearOne - 1;

  long long centuries_400 = elapsed / kDaysIn400Years;
  long long rest = elapsed % kDaysIn400Years;
  // Division truncates toward zero, so a day before year 1 leaves a negative remainder, which is
  // moved back into range here.
  if (rest < 0) {
    rest += kDaysIn400Years;
    --centuries_400;
  }

  long long centuries = rest / kDaysIn100Years;
  // The last day of the span has rest 146096, which divides to 4 although only centuries 0 to 3
  // exist.
  if (centuries == 4) centuries = 3;
  rest -= centuries * kDaysIn100Years;

  long long quadrennia = rest / kDaysIn4Years;
  rest -= quadrennia * kDaysIn4Years;

  long long years = rest / kDaysInYear;
  // Rest 1460 divides to 4; held at 3 it leaves 365, which is 31 December of the leap year.
  if (years == 4) years = 3;
  rest -= years * kDaysInYear;

  CivilDate date;
  date.year = static_cast<int>(centuries_400 * 400 + centuries * 100 + quadrennia * 4 + years + 1);
  date.month = 1;
  while (rest >= DaysInMonth(date.year, date.month)) {
    rest -= DaysInMonth(date.year, date.month);
    ++date.month;
  }
  date.day = static_cast<int>(rest) + 1;
  return date;
}

int DayOfWeek(DayNumber day) {
  // Day 0, 30 December 1899, was a Saturday.
  long long whole = static_cast<long long>(std::floor(day));
  // The remainder keeps the sign of a negative day: -693593 gives -6, and adding 7 makes it 1, a
  // Monday.
  long long weekday = (whole + 6) % 7;
  return static_cast<int>(weekday < 0 ? weekday + 7 : weekday);
}

DayNumber TodayDayNumber(const Clock& clock) {
  const CivilDate today = clock.Today();
  std::optional<DayNumber> day = DayNumberOf(today.year, today.month, today.day);
  if (!day) throw Exception("The clock gave a date that does not exist");
  return *day;
}
