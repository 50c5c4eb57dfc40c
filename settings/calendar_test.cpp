/*
 * Checks the calendar arithmetic against known day numbers, against dates that must be refused,
 * and by a walk through the supported range. The walk steps its own date with DaysInMonth, so it
 * leans on the leap year rule, which has a test of its own. The last tests cover reading today
 * from a fake clock and from the system's.
 */
#include "settings/calendar.h"

#include <gtest/gtest.h>

#include "settings/testing/fake_clock.h"

namespace {

struct KnownDay {
  CivilDate date;
  DayNumber day;
};

TEST(DayNumberOfTest, GivesTheDayNumbersOfKnownDates) {
  // The cases cover day 0, both ends of the range and a leap day in a century year. 1 March 1900
  // is 61, since 1 January is 2 and 59 days follow without a 29 February.
  const KnownDay cases[] = {
      {{1899, 12, 30}, 0},       {{1899, 12, 31}, 1},   {{1900, 1, 1}, 2},
      {{1900, 3, 1}, 61},        {{2000, 1, 1}, 36526}, {{2000, 2, 29}, 36585},
      {{2001, 12, 22}, 37247},   {{2024, 3, 5}, 45356}, {{1, 1, 1}, -693593},
      {{9999, 12, 31}, 2958465},
  };
  for (const KnownDay& known : cases) {
    SCOPED_TRACE(testing::Message()
                 << known.date.year << "-" << known.date.month << "-" << known.date.day);
    EXPECT_EQ(DayNumberOf(known.date.year, known.date.month, known.date.day), known.day);
    EXPECT_EQ(DateOf(known.day), known.date);
  }
}

TEST(DayNumberOfTest, GivesNothingForDatesThatDoNotExist) {
  // Each case breaks a single limit: the length of a month, day 0, month 0 or 13, or a year
  // outside 1 to 9999.
  const CivilDate cases[] = {
      {2001, 2, 29}, {1900, 2, 29}, {2001, 4, 31}, {2001, 1, 32}, {2001, 1, 0},
      {2001, 0, 1},  {2001, 13, 1}, {0, 1, 1},     {10000, 1, 1}, {-1, 12, 31},
  };
  for (const CivilDate& date : cases) {
    SCOPED_TRACE(testing::Message() << date.year << "-" << date.month << "-" << date.day);
    EXPECT_EQ(DayNumberOf(date.year, date.month, date.day), std::nullopt);
  }
}

TEST(IsLeapYearTest, FollowsTheGregorianRule) {
  EXPECT_TRUE(IsLeapYear(2004));
  EXPECT_TRUE(IsLeapYear(2000));
  EXPECT_TRUE(IsLeapYear(2400));
  EXPECT_FALSE(IsLeapYear(2001));
  EXPECT_FALSE(IsLeapYear(1900));
  EXPECT_FALSE(IsLeapYear(2100));
  EXPECT_EQ(DaysInMonth(2000, 2), 29);
  EXPECT_EQ(DaysInMonth(1900, 2), 28);
}

// Walks the calendar day by day over every valid date; both directions must
// agree with the walk, so any slip at a month, year or century end shows.
TEST(DateOfTest, IsTheInverseOfDayNumberOfOverTheWholeRange) {
  CivilDate date{1, 1, 1};
  for (DayNumber day = -693593; day <= 2958465; day = NextDay(day)) {
    // ASSERT ends the walk at the first mismatch; with EXPECT one slip could report millions of
    // failures.
    ASSERT_EQ(DateOf(day), date) << "day " << day;
    ASSERT_EQ(DayNumberOf(date.year, date.month, date.day), day)
        << date.year << "-" << date.month << "-" << date.day;
    if (++date.day > DaysInMonth(date.year, date.month)) {
      date.day = 1;
      if (++date.month > 12) {
        date.month = 1;
        ++date.year;
      }
    }
  }
}

TEST(DayOfWeekTest, CountsFromSundayAsZero) {
  EXPECT_EQ(DayOfWeek(0), 6);        // Saturday 30 December 1899
  EXPECT_EQ(DayOfWeek(-1), 5);       // Friday 29 December 1899
  // This case needs the correction for a negative remainder; day -1 does not, as -1 + 6 is already
  // positive.
  EXPECT_EQ(DayOfWeek(-693593), 1);  // Monday 1 January 1
  EXPECT_EQ(DayOfWeek(45356), 2);    // Tuesday 5 March 2024
  EXPECT_EQ(DayOfWeek(45354), 0);    // Sunday 3 March 2024
  EXPECT_EQ(DayOfWeek(2958465), 5);  // Friday 31 December 9999
}

TEST(TodayDayNumberTest, AsksTheClockAtEveryCall) {
  FakeClock clock({2001, 12, 31});
  const DayNumber before_midnight = TodayDayNumber(clock);
  EXPECT_EQ(before_midnight, 37256);
  // A date remembered from the first call would fail the check below.
  clock.Set({2002, 1, 1});
  EXPECT_EQ(TodayDayNumber(clock), NextDay(before_midnight));
}

TEST(TodayDayNumberTest, SystemClockGivesAValidDate) {
  const CivilDate today = SystemClock().Today();
  EXPECT_TRUE(DayNumberOf(today.year, today.month, today.day).has_value());
  // A year left as an offset from 1900, such as 124, would still form a valid date, so the year
  // needs its own check.
  EXPECT_GE(today.year, 2000);
}

}  // namespace
