/*
 * Writes day numbers as short date texts and reads such texts back, both steered by a
 * DateFormatSettings. Writing walks the format run by run and honours names and quoted text.
 * Reading takes only the order of day, month and year from the format and expects two or three
 * numbers split by date_separator, so not every written text reads back. A failed read travels as
 * an empty optional until ReadShortDate turns it into EConvertError.
 */
#include "settings/short_date.h"

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "base/ascii_case.h"
#include "base/exceptions.h"

// Format codes are ASCII letters of either case (AsciiLower), so a byte of a
// multi-byte character never reads as one.

namespace {

// Compares bytes exactly, so "dD" is two runs of one. With start inside the format the result is
// at least 1, which keeps the loops that step by it moving.
std::size_t RunLength(std::string_view format, std::size_t start) {
  std::size_t end = start;
  while (end < format.size() && format[end] == format[start]) ++end;
  return end - start;
}

std::string Padded(int value, int digits) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%0*d", digits, value);
  return buffer;
}

std::string DayText(std::size_t run, const CivilDate& date, int weekday,
                    const DateFormatSettings& format) {
  switch (run) {
    case 1:
      return std::to_string(date.day);
    case 2:
      return Padded(date.day, 2);
    case 3:
      return format.short_day_names[weekday];
    // WriteShortDate copies out runs longer than kLongestDayCode itself, so only a run of four
    // arrives here.
    default:
      return format.long_day_names[weekday];
  }
}

std::string MonthText(std::size_t run, const CivilDate& date, const DateFormatSettings& format) {
  switch (run) {
    case 1:
      return std::to_string(date.month);
    case 2:
      return Padded(date.month, 2);
    case 3:
      // Months count from 1 and the tables from 0: March, month 3, is entry 2.
      return format.short_month_names[date.month - 1];
    // Unlike d, a run of m has no upper limit: "mmmmmm" still gives the long name.
    default:
      return format.long_month_names[date.month - 1];
  }
}

std::string YearText(std::size_t run, const CivilDate& date) {
  // Three y already ask for the full year: for 2024 "yy" gives 24 and "yyy" gives 2024. Padding
  // turns the year 2000 into "00" and the year 1 into "0001".
  return run <= 2 ? Padded(date.year % 100, 2) : Padded(date.year, 4);
}

// Runs of five or more d stand for whole date formats on the platform the
// format codes come from; here they are written out as they stand, like the
// codes for eras and times.
constexpr std::size_t kLongestDayCode = 4;

enum class DateOrder { kMonthDayYear, kDayMonthYear, kYearMonthDay };

// The first d, m, y or e decides, and quotes are not recognised: "'day' m/d/yy" is day first
// because of the d in the quoted word. A format without these letters is month first.
DateOrder DateOrderOf(std::string_view format) {
  for (char c : format) {
    switch (AsciiLower(c)) {
      case 'd':
        return DateOrder::kDayMonthYear;
      case 'm':
        return DateOrder::kMonthDayYear;
      case 'y':
      case 'e':
        return DateOrder::kYearMonthDay;
      default:
        break;
    }
  }
  return DateOrder::kMonthDayYear;
}

struct ReadNumber {
  int value = 0;
  int length = 0;  // digits taken, leading zeros included
};

// Steps through a short date text; every step either consumes what it asked
// for or reports that it is not there.
class ShortDateScanner {
 public:
  ShortDateScanner(std::string_view text, char separator) : text_(text), separator_(separator) {}

  std::optional<ReadNumber> Number() {
    SkipBlanks();
    ReadNumber number;
    // The limit is tested before each digit, so the value cannot pass 9999. "20011" yields 2001
    // and leaves a 1 that the caller then rejects, while the leading zeros of "00012" keep the
    // value low and all five digits are taken.
    while (pos_ < text_.size() && IsDigit(text_[pos_]) && number.value < 1000) {
      number.value = number.value * 10 + (text_[pos_] - '0');
      ++number.length;
      ++pos_;
    }
    if (number.length == 0) return std::nullopt;
    return number;
  }

  bool Separator() {
    std::size_t start = pos_;
    SkipBlanks();
    if (pos_ < text_.size() && text_[pos_] == separator_) {
      ++pos_;
      return true;
    }
    // A miss gives back the skipped blanks too, so an optional separator can be asked for without
    // consuming anything.
    pos_ = start;
    return false;
  }

  void SkipBlanks() {
    while (pos_ < text_.size() && text_[pos_] == ' ') ++pos_;
  }

  bool AtEnd() const { return pos_ == text_.size(); }

 private:
  static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

  std::string_view text_;
  char separator_;
  std::size_t pos_ = 0;
};

// A year of at most two digits is placed within the 100 years starting 50
// years before the current year.
int YearInWindow(const ReadNumber& year, int current_year) {
  constexpr int kTwoDigitYearWindow = 50;
  // The digits typed decide, not the value: "001" is the year 1, while "1" goes through the
  // window.
  if (year.length > 2) return year.value;
  const int base = current_year - kTwoDigitYearWindow;
  // For 2001 the base is 1951 and its century 1900: 51 becomes 1951 and stays, 50 becomes 1950,
  // falls below the base and moves on to 2050.
  int full = year.value + base / 100 * 100;
  if (full < base) full += 100;
  return full;
}

std::optional<DayNumber> TryReadShortDate(std::string_view text, const DateFormatSettings& format,
                                          int current_year) {
  ShortDateScanner scanner(text, format.date_separator);
  std::optional<ReadNumber> first = scanner.Number();
  if (!first || !scanner.Separator()) return std::nullopt;
  std::optional<ReadNumber> second = scanner.Number();
  if (!second) return std::nullopt;

  std::optional<ReadNumber> third;
  if (scanner.Separator()) {
    third = scanner.Number();
    if (!third) return std::nullopt;
    // The result is ignored because the separator is optional; a second one stays unread and fails
    // the end check.
    scanner.Separator();  // one closing separator may follow
  }
  scanner.SkipBlanks();
  if (!scanner.AtEnd()) return std::nullopt;

  const DateOrder order = DateOrderOf(format.short_date_format);
  int year = current_year, month = 0, day = 0;
  // Two numbers leave out the year. A year-first format without its year is month then day, so it
  // shares the branch of the month-first one.
  if (!third) {
    if (order == DateOrder::kDayMonthYear) {
      day = first->value;
      month = second->value;
    } else {
      month = first->value;
      day = second->value;
    }
  } else {
    switch (order) {
      case DateOrder::kMonthDayYear:
        month = first->value;
        day = second->value;
        year = YearInWindow(*third, current_year);
        break;
      case DateOrder::kDayMonthYear:
        day = first->value;
        month = second->value;
        year = YearInWindow(*third, current_year);
        break;
      case DateOrder::kYearMonthDay:
        year = YearInWindow(*first, current_year);
        month = second->value;
        day = third->value;
        break;
    }
  }
  // The scanner does not check ranges: month 13, day 0 or 29 February 2001 get this far as plain
  // numbers and come back empty from DayNumberOf.
  return DayNumberOf(year, month, day);
}

}  // namespace

std::string WriteShortDate(DayNumber day, const DateFormatSettings& format) {
  const CivilDate date = DateOf(day);
  const int weekday = DayOfWeek(day);
  const std::string_view codes = format.short_date_format;

  std::string text;
  std::size_t pos = 0;
  while (pos < codes.size()) {
    const char c = codes[pos];
    if (c == '\'' || c == '"') {
      // Quoted text goes out as it stands; an unclosed quote runs to the end.
      std::size_t close = codes.find(c, pos + 1);
      if (close == std::string_view::npos) close = codes.size();
      text.append(codes.substr(pos + 1, close - pos - 1));
      // After an unclosed quote this is one past the size, which the loop condition also takes as
      // the end.
      pos = close + 1;
      continue;
    }

    const std::size_t run = RunLength(codes, pos);
    switch (AsciiLower(c)) {
      case 'd':
        if (run > kLongestDayCode)
          text.append(codes.substr(pos, run));
        else
          text += DayText(run, date, weekday, format);
        break;
      case 'm':
        text += MonthText(run, date, format);
        break;
      case 'y':
        text += YearText(run, date);
        break;
      case '/':
        // One separator for each slash: "d//m" with '.' writes "5..3".
        text.append(run, format.date_separator);
        break;
      default:
        // An e lands here and is copied out, although DateOrderOf takes it for the year when
        // reading.
        text.append(codes.substr(pos, run));
        break;
    }
    pos += run;
  }
  return text;
}

DayNumber ReadShortDate(std::string_view text, const DateFormatSettings& format, int current_year) {
  std::optional<DayNumber> day = TryReadShortDate(text, format, current_year);
  if (!day) throw EConvertError("'" + std::string(text) + "' is not a valid date");
  return *day;
}

bool ShortDateFormatWritesNames(std::string_view short_date_format) {
  for (std::size_t i = 0; i < short_date_format.size();) {
    std::size_t run = RunLength(short_date_format, i);
    char code = AsciiLower(short_date_format[i]);
    // Five or more d count as well, though WriteShortDate copies them out without a name, so true
    // can mean that the names are merely loaded in vain.
    if ((code == 'd' || code == 'm') && run >= 3) return true;
    i += run;
  }
  return false;
}
