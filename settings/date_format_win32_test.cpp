/*
 * Runs the Windows settings reader on whatever locale the test's thread has. No expected text can
 * be fixed in advance, so names are compared with the system's own date rendering, and the short
 * date format is checked by writing today and reading it back.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "settings/date_format.h"
#include "settings/date_names_win32.h"
#include "settings/short_date.h"

namespace {

// The system's own rendering of a date by a date picture, for comparing names.
std::string SystemDateText(const CivilDate& date, const char* picture) {
  SYSTEMTIME time{};
  time.wYear = static_cast<WORD>(date.year);
  time.wMonth = static_cast<WORD>(date.month);
  time.wDay = static_cast<WORD>(date.day);
  char buffer[256] = {};
  const int count = GetDateFormatA(GetThreadLocale(), 0, &time, picture, buffer, sizeof buffer);
  // The count includes the closing null. A failed call gives an empty string, which cannot match a
  // loaded name that has text.
  return count > 0 ? std::string(buffer, count - 1) : std::string();
}

TEST(LoadDateFormatSettingsTest, GivesTheThreadLocalesShortDateFormat) {
  const DateFormatSettings loaded = LoadDateFormatSettings();
  EXPECT_FALSE(loaded.short_date_format.empty());
  EXPECT_NE(loaded.date_separator, '\0');
}

TEST(LoadDateFormatSettingsTest, NamesMatchTheSystemsOwnForEveryWeekdayAndMonth) {
  DateFormatSettings loaded;
  // Called directly because LoadDateFormatSettings reads the names only when the short date format
  // writes one.
  LoadDateNames(GetThreadLocale(), loaded);
  // 3 to 9 March 2024 run from Sunday to Saturday.
  for (int day = 3; day <= 9; ++day) {
    const CivilDate date{2024, 3, day};
    // Looking names up through DayOfWeek also checks the shift from the locale's Monday-first
    // order to the Sunday-first lists.
    const int weekday = DayOfWeek(*DayNumberOf(date.year, date.month, date.day));
    SCOPED_TRACE(day);
    EXPECT_EQ(loaded.short_day_names[weekday], SystemDateText(date, "ddd"));
    EXPECT_EQ(loaded.long_day_names[weekday], SystemDateText(date, "dddd"));
  }
  for (int month = 1; month <= 12; ++month) {
    const CivilDate date{2024, month, 1};
    SCOPED_TRACE(month);
    EXPECT_EQ(loaded.short_month_names[month - 1], SystemDateText(date, "MMM"));
    EXPECT_EQ(loaded.long_month_names[month - 1], SystemDateText(date, "MMMM"));
  }
}

TEST(LoadDateFormatSettingsTest, TodayWrittenAndReadBackIsToday) {
  const DateFormatSettings loaded = LoadDateFormatSettings();
  // Today is read once and reused, so midnight passing during the test cannot make the two sides
  // differ.
  const DayNumber today = TodayDayNumber(SystemClock());
  const int current_year = DateOf(today).year;
  const std::string text = WriteShortDate(today, loaded);
  SCOPED_TRACE(loaded.short_date_format + " gives " + text);
  EXPECT_EQ(ReadShortDate(text, loaded, current_year), today);
}

}  // namespace
