/*
 * Pins down how short dates are written and read, the two directions first apart and then
 * together. Most cases are table rows run under SCOPED_TRACE, so a failure shows the text or
 * format it came from. The current year is passed in as a fixed number, which keeps two-digit and
 * missing years independent of the day the tests run. The round trip at the end ties both
 * directions together for formats made of numbers only.
 */
#include "settings/short_date.h"

#include <gtest/gtest.h>

#include <string>

#include "base/exceptions.h"

namespace {

// Dereferences the optional unchecked, so it takes only dates that exist.
DayNumber Day(int year, int month, int day) { return *DayNumberOf(year, month, day); }

// The day and month names keep the defaults of DateFormatSettings, which the tests below expect to
// be English.
DateFormatSettings Settings(std::string format, char separator) {
  DateFormatSettings settings;
  settings.short_date_format = std::move(format);
  settings.date_separator = separator;
  return settings;
}

// The default settings, read during 2001: two-digit years fall in 1951..2050.
constexpr int kCurrentYear = 2001;
const DateFormatSettings kDefaults;

struct ReadCase {
  const char* text;
  CivilDate date;
};

TEST(ShortDateDefaultsTest, WriteMonthDayAndTwoDigitYear) {
  EXPECT_EQ(WriteShortDate(Day(2001, 12, 22), kDefaults), "12/22/01");
  EXPECT_EQ(WriteShortDate(Day(2001, 3, 5), kDefaults), "3/5/01");
}

TEST(ShortDateDefaultsTest, ReadValidTexts) {
  // One closing separator and blanks around the numbers are accepted. "1/1/0" has a one-digit year
  // and goes through the window to 2000; "1/1/001" has three digits and is the year 1.
  const ReadCase cases[] = {
      {"12/22/01", {2001, 12, 22}},
      {"12/22/2001", {2001, 12, 22}},
      {" 12 / 22 / 2001 ", {2001, 12, 22}},
      {"12/22/2001/", {2001, 12, 22}},
      {"12/22/2001/  ", {2001, 12, 22}},
      {"12/22/01  ", {2001, 12, 22}},
      {"12/22", {2001, 12, 22}},
      {"1/1/50", {2050, 1, 1}},
      {"1/1/51", {1951, 1, 1}},
      {"1/1/0", {2000, 1, 1}},
      {"1/1/001", {1, 1, 1}},
      {"01/01/00012", {12, 1, 1}},  // leading zeros do not count towards four digits
      {"2/29/2000", {2000, 2, 29}},
      {"12/31/9999", {9999, 12, 31}},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ReadShortDate(c.text, kDefaults, kCurrentYear),
              Day(c.date.year, c.date.month, c.date.day));
  }
}

TEST(ShortDateDefaultsTest, RejectTextsThatAreNoValidDate) {
  // Some rows fail while scanning: "12/22/" promises a third number, a tab is not a blank, a sign
  // is not a digit, and "10000" stops at 1000 with a 0 left over. Others, such as "2/29/2001" and
  // "1/1/0000", scan well and fail because no such date exists.
  const char* cases[] = {
      "12/22/2001//", "12/22/2001x", "12-22-2001", "12/22/20011", "2/29/2001", "13/1/2001",
      "12/22/",       "/22/2001",    "",           " ",           "12",        "12/22/2001 x",
      "1/1/10000",    "0/1/2001",    "1/0/2001",   "+1/1/2001",   "1/1/0000",  "12\t/22/2001",
  };
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    EXPECT_THROW(ReadShortDate(text, kDefaults, kCurrentYear), EConvertError);
  }
}

TEST(ShortDateDefaultsTest, TheErrorNamesTheText) {
  // Caught by hand because EXPECT_THROW checks only the type, and here the message and class name
  // matter.
  try {
    ReadShortDate("12/22/", kDefaults, kCurrentYear);
    FAIL() << "no error";
  } catch (const EConvertError& error) {
    EXPECT_STREQ(error.what(), "'12/22/' is not a valid date");
    EXPECT_STREQ(error.ClassName(), "EConvertError");
  }
}

TEST(ShortDateReadTest, TwoDigitYearsFallWithinFiftyYearsEitherSideOfTheCurrentYear) {
  struct WindowCase {
    int current_year;
    const char* text;
    int year;
  };
  // Each pair sits on both sides of the window's edge. In 2070 the window starts at 2020, so 20
  // stays 2020 while 19 would be 2019 and moves on to 2119.
  const WindowCase cases[] = {
      {2001, "1/1/50", 2050}, {2001, "1/1/51", 1951}, {2070, "1/1/20", 2020},
      {2070, "1/1/19", 2119}, {1999, "1/1/49", 1949}, {1999, "1/1/48", 2048},
      {2024, "1/1/74", 1974}, {2024, "1/1/73", 2073}, {2024, "1/1/2", 2002},
  };
  for (const WindowCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.text << " in " << c.current_year);
    EXPECT_EQ(ReadShortDate(c.text, kDefaults, c.current_year), Day(c.year, 1, 1));
  }
}

// In "gg e/m/d" the g is passed over and the e makes it year first. In "ddd, m/d/y" the weekday
// code counts as the first d, so the numbers are read day first although the format writes the
// month first.
TEST(ShortDateReadTest, TheFirstDateLetterOfTheFormatGivesTheOrder) {
  struct OrderCase {
    const char* format;
    const char* three_numbers;
    const char* two_numbers;
  };
  // All should read as 5 March 2024 (the two-number form in the current year).
  const OrderCase cases[] = {
      {"m/d/yy", "3/5/24", "3/5"},
      {"M/D/YYYY", "3/5/2024", "3/5"},
      {"d/m/yy", "5/3/24", "5/3"},
      {"DD/MM/YYYY", "5/3/2024", "5/3"},
      {"yy/m/d", "24/3/5", "3/5"},
      {"gg e/m/d", "24/3/5", "3/5"},
      {"'day' m/d/yy", "5/3/24", "5/3"},  // letters in quotes count too
      {"", "3/5/24", "3/5"},
      {"ddd, m/d/y", "5/3/24", "5/3"},
  };
  for (const OrderCase& c : cases) {
    SCOPED_TRACE(c.format);
    // The format has no say in the separator when reading, so '/' fits all rows, even the empty
    // format.
    const DateFormatSettings settings = Settings(c.format, '/');
    EXPECT_EQ(ReadShortDate(c.three_numbers, settings, 2024), Day(2024, 3, 5));
    EXPECT_EQ(ReadShortDate(c.two_numbers, settings, 2024), Day(2024, 3, 5));
  }
}

TEST(ShortDateOtherSettingsTest, DayMonthYearWithAFullStop) {
  const DateFormatSettings settings = Settings("dd.MM.yyyy", '.');
  EXPECT_EQ(WriteShortDate(Day(2024, 3, 5), settings), "05.03.2024");
  EXPECT_EQ(ReadShortDate("5.3.2024", settings, kCurrentYear), Day(2024, 3, 5));
  EXPECT_EQ(ReadShortDate("5.3", settings, kCurrentYear), Day(2001, 3, 5));
  // Only the separator of the settings is taken; a slash is refused here even though it is the
  // default.
  EXPECT_THROW(ReadShortDate("5/3/2024", settings, kCurrentYear), EConvertError);
}

TEST(ShortDateOtherSettingsTest, YearMonthDayWithAHyphen) {
  // The hyphens in the format are literal text, not the separator code; the text reads back
  // because date_separator is the same character.
  const DateFormatSettings settings = Settings("yyyy-MM-dd", '-');
  EXPECT_EQ(WriteShortDate(Day(2024, 3, 5), settings), "2024-03-05");
  EXPECT_EQ(ReadShortDate("2024-03-05", settings, kCurrentYear), Day(2024, 3, 5));
  // Without a year, a year-first format reads month then day: 5 March, not 3 May.
  EXPECT_EQ(ReadShortDate("03-05", settings, kCurrentYear), Day(2001, 3, 5));
}

TEST(ShortDateOtherSettingsTest, MonthNamesAreWrittenButNeverReadBack) {
  const DateFormatSettings settings = Settings("dd-MMM-yy", '-');
  EXPECT_EQ(WriteShortDate(Day(2024, 3, 5), settings), "05-Mar-24");
  // After "05-" the scanner needs a digit and meets the M.
  EXPECT_THROW(ReadShortDate("05-Mar-24", settings, kCurrentYear), EConvertError);
}

// A regional separator of two characters is not taken, so the separator stays
// "/" while the format holds the regional one written out.
TEST(ShortDateOtherSettingsTest, ASeparatorWrittenOutInTheFormatNeverReadsBack) {
  const DateFormatSettings settings = Settings("yyyy. MM. dd.", '/');
  EXPECT_EQ(WriteShortDate(Day(2024, 3, 5), settings), "2024. 03. 05.");
  // After 2024 the scanner looks for "/" and finds a full stop.
  EXPECT_THROW(ReadShortDate("2024. 03. 05.", settings, kCurrentYear), EConvertError);
}

TEST(ShortDateWriteTest, EachCodeWritesItsPartOfTheDate) {
  struct WriteCase {
    const char* format;
    const char* text;  // for Tuesday 5 March 2024, separator '.'
  };
  // Letters outside quotes are codes wherever they stand: in "ampm" each m writes the month,
  // giving "a3p3", while h, n and s are copied. Inside one kind of quote the other kind is plain
  // text, so "it's" keeps its apostrophe.
  const WriteCase cases[] = {
      {"d", "5"},
      {"dd", "05"},
      {"ddd", "Tue"},
      {"dddd", "Tuesday"},
      {"m", "3"},
      {"mm", "03"},
      {"mmm", "Mar"},
      {"mmmm", "March"},
      {"mmmmmm", "March"},
      {"y", "24"},
      {"yy", "24"},
      {"yyy", "2024"},
      {"yyyyyy", "2024"},
      {"D/M/Y", "5.3.24"},
      {"dD", "55"},  // runs are of identical characters only
      {"mM/Mm", "33.33"},
      {"d-m", "5-3"},
      {"d//m", "5..3"},
      {"'d/m' d", "d/m 5"},
      {"\"it's\" d", "it's 5"},
      {"'\"'d", "\"5"},
      {"d 'open", "5 open"},
      {"yyyy\xE5\xB9\xB4m\xE6\x9C\x88",
       "2024\xE5\xB9\xB4"
       "3\xE6\x9C\x88"},
      {"ddddd", "ddddd"},
      {"d h:nn:ss ampm", "5 h:nn:ss a3p3"},
      {"", ""},
  };
  // A separator other than "/" shows whether a slash was translated or merely copied: it turns
  // into "." as a code and stays a slash inside quotes.
  const DateFormatSettings settings = Settings("", '.');
  for (const WriteCase& c : cases) {
    SCOPED_TRACE(c.format);
    DateFormatSettings with_format = settings;
    with_format.short_date_format = c.format;
    EXPECT_EQ(WriteShortDate(Day(2024, 3, 5), with_format), c.text);
  }
}

TEST(ShortDateWriteTest, YearsArePaddedToTheirWidth) {
  // The bar is no code, so it is copied out and keeps the two year widths apart.
  const DateFormatSettings settings = Settings("yyyy|yy", '/');
  EXPECT_EQ(WriteShortDate(Day(1, 1, 1), settings), "0001|01");
  EXPECT_EQ(WriteShortDate(Day(2000, 1, 1), settings), "2000|00");
  EXPECT_EQ(WriteShortDate(Day(9999, 12, 31), settings), "9999|99");
}

TEST(ShortDateWriteTest, NamesComeFromTheSettings) {
  DateFormatSettings settings = Settings("dddd, d. mmmm yyyy (ddd, mmm)", '.');
  // Index 2 is Tuesday in the day tables and March in the month tables, and 5 March 2024 is both.
  // Changing only these entries is therefore enough.
  settings.long_day_names[2] = "Dienstag";
  settings.short_day_names[2] = "Di";
  settings.long_month_names[2] = "M\xC3\xA4rz";
  settings.short_month_names[2] = "M\xC3\xA4r";
  EXPECT_EQ(WriteShortDate(Day(2024, 3, 5), settings),
            "Dienstag, 5. M\xC3\xA4rz 2024 (Di, M\xC3\xA4r)");
}

// Formats of numbers only, in one of the three orders, read back what they
// write: every day of the two-digit-year window, and every 29th day (so each
// day of the month comes up) of the years 1 to 9999.
TEST(ShortDateRoundTripTest, NumericFormatsReadBackWhatTheyWrite) {
  struct RoundTrip {
    DateFormatSettings settings;
    int first_year;
    int last_year;
    int step;
  };
  // Two-digit years are unambiguous only from 1951 to 2050 when read in 2001, so those formats
  // stay within that range. The "yyyy" formats can start at year 1 because it is written "0001",
  // and four digits bypass the window. The last two rows end in a separator and in a blank, which
  // reading must accept.
  const RoundTrip cases[] = {
      {kDefaults, 1951, 2050, 1},
      {Settings("dd.MM.yy", '.'), 1951, 2050, 1},
      {Settings("dd.MM.yyyy", '.'), 1, 9999, 29},
      {Settings("yyyy-MM-dd", '-'), 1, 9999, 29},
      {Settings("d/m/yyyy", '/'), 1, 9999, 29},
      {Settings("yyyy.mm.dd.", '.'), 1, 9999, 29},
      {Settings("m/d/yyyy ", '-'), 1, 9999, 29},
  };
  for (const RoundTrip& c : cases) {
    SCOPED_TRACE(c.settings.short_date_format);
    const DayNumber last = Day(c.last_year, 12, 31);
    for (DayNumber day = Day(c.first_year, 1, 1); day <= last; day += c.step) {
      const std::string text = WriteShortDate(day, c.settings);
      // ASSERT ends the whole test at the first mismatch, so one broken rule does not report
      // thousands of days.
      ASSERT_EQ(ReadShortDate(text, c.settings, kCurrentYear), day) << text;
    }
  }
}

// Whether a format needs the names: only runs of three or more d or m
// write one (the regional settings then read them).
TEST(ShortDateFormatWritesNamesTest, OnlyNameCodesNeedTheNames) {
  struct Case {
    const char* format;
    bool writes_names;
  };
  // The answer depends on runs alone: "d/m/yy dm" has many codes but none three long, while
  // "ddddd" counts although it writes no name.
  const Case cases[] = {
      {"m/d/yy", false},  {"M/d/yyyy", false},   {"dd.MM.yyyy", false}, {"yyyy-MM-dd", false},
      {"d-MMM-yy", true}, {"dddd, d/m/y", true}, {"ddd d/m", true},     {"MMMM yyyy", true},
      {"ddddd", true},    {"'mmm' d/m", true},   {"", false},           {"d/m/yy dm", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ShortDateFormatWritesNames(c.format), c.writes_names) << c.format;
  }
}

}  // namespace
