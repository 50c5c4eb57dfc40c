// Fuzz target: short date texts (settings/date_format.h), written and read
// under any short date format and date separator, and under the formats that
// the C library's date formats turn into (settings/strftime_date_format.h).
//
// Input, FuzzedDataProvider order: the current year; a short date format and
// a separator; a text; a C library date format; the choices that compose a
// format meeting the round-trip conditions and a day to write under it; a
// day to write under the first format.
//
// Properties:
//  - reading any text gives a valid day number, or fails with exactly
//    "'<text>' is not a valid date" and no other error;
//  - blanks before or after a text do not change what it reads as;
//  - writing any day under any format works, and the text written reads by
//    the properties above;
//  - a day written under a format that meets the round-trip conditions
//    (day, month and year as numbers in one of the three orders, the date
//    separator between them through "/" or written out, spaces and one
//    closing separator at most as further text, a two-digit year within 50
//    years before and 49 after the current year) reads back as the same day.

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "base/exceptions.h"
#include "fuzz/property.h"
#include "settings/calendar.h"
#include "settings/date_format.h"
#include "settings/short_date.h"
#include "settings/strftime_date_format.h"

namespace {

constexpr DayNumber kFirstDay = -693593, kLastDay = 2958465;  // 1 January 1, 31 December 9999

// The day a text reads as, or nothing when it is no valid date.
std::optional<DayNumber> Outcome(const std::string& text, const DateFormatSettings& format,
                                 int current_year) {
  try {
    DayNumber day = ReadShortDate(text, format, current_year);
    Require(day >= kFirstDay && day <= kLastDay && day == static_cast<int64_t>(day),
            "a date read is a whole day of the years 1 to 9999");
    return day;
  } catch (const EConvertError& error) {
    // what() is a C string: it ends at the text's first NUL.
    const std::string message = "'" + text + "' is not a valid date";
    Require(error.what() == message.substr(0, message.find('\0')), "the message names the text");
    return std::nullopt;
  }
}

void CheckRead(const std::string& text, const DateFormatSettings& format, int current_year) {
  std::optional<DayNumber> day = Outcome(text, format, current_year);
  Require(Outcome("  " + text, format, current_year) == day, "leading blanks change nothing");
  Require(Outcome(text + "  ", format, current_year) == day, "trailing blanks change nothing");
}

DayNumber AnyDay(FuzzedDataProvider& input) {
  return static_cast<DayNumber>(input.ConsumeIntegralInRange<int64_t>(-693593, 2958465));
}

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// A format that meets the round-trip conditions, and a day it can carry.
struct RoundTrip {
  DateFormatSettings format;
  DayNumber day = 0;
};

RoundTrip ComposeRoundTrip(FuzzedDataProvider& input, int current_year) {
  RoundTrip result;
  char separator = input.ConsumeIntegral<char>();
  // Blanks are skipped before a separator and digits are numbers, so neither
  // can separate.
  if (separator == ' ' || (separator >= '0' && separator <= '9')) separator = '/';
  result.format.date_separator = separator;
  // Written out, the separator must stand for itself: no letter (a code), no
  // quote, no ":".
  const bool literal_allowed =
      !IsAsciiLetter(separator) && separator != '\'' && separator != '"' && separator != ':';
  auto spaces = [&] { return std::string(input.ConsumeIntegralInRange(0, 2), ' '); };
  auto joint = [&] {
    return spaces() + (literal_allowed && input.ConsumeBool() ? separator : '/') + spaces();
  };
  auto code = [&](char lower, int longest) {
    char letter = input.ConsumeBool() ? lower : static_cast<char>(lower - 32);
    return std::string(input.ConsumeIntegralInRange(1, longest), letter);
  };
  const std::string day = code('d', 2), month = code('m', 2), year = code('y', 5);
  std::string codes[3];
  switch (input.ConsumeIntegralInRange(0, 2)) {
    case 0:
      codes[0] = month, codes[1] = day, codes[2] = year;
      break;
    case 1:
      codes[0] = day, codes[1] = month, codes[2] = year;
      break;
    default:
      codes[0] = year, codes[1] = month, codes[2] = day;
      break;
  }
  std::string& format = result.format.short_date_format;
  format = spaces() + codes[0] + joint() + codes[1] + joint() + codes[2] + spaces();
  if (input.ConsumeBool()) format += (literal_allowed && input.ConsumeBool() ? separator : '/');
  format += spaces();

  int y = year.size() <= 2 ? input.ConsumeIntegralInRange(std::max(1, current_year - 50),
                                                          std::min(9999, current_year + 49))
                           : input.ConsumeIntegralInRange(1, 9999);
  int m = input.ConsumeIntegralInRange(1, 12);
  int d = input.ConsumeIntegralInRange(1, DaysInMonth(y, m));
  result.day = *DayNumberOf(y, m, d);
  return result;
}

DateFormatSettings FromPosix(const std::string& d_fmt) {
  ShortDateSettings converted = ShortDateSettingsFromStrftime(d_fmt);
  DateFormatSettings format;
  format.short_date_format = converted.short_date_format;
  format.date_separator = converted.date_separator;
  return format;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const int current_year = input.ConsumeIntegralInRange(1, 9999);
  DateFormatSettings any;
  any.short_date_format = input.ConsumeRandomLengthString(64);
  any.date_separator = input.ConsumeIntegral<char>();
  const std::string text = input.ConsumeRandomLengthString(64);
  const DateFormatSettings posix = FromPosix(input.ConsumeRandomLengthString(64));

  CheckRead(text, any, current_year);
  CheckRead(text, posix, current_year);

  const RoundTrip round_trip = ComposeRoundTrip(input, current_year);
  const std::string written = WriteShortDate(round_trip.day, round_trip.format);
  Require(Outcome(written, round_trip.format, current_year) == round_trip.day,
          "a day written under a round-trip format reads back as the same day");

  const DayNumber day = AnyDay(input);
  CheckRead(WriteShortDate(day, any), any, current_year);
  CheckRead(WriteShortDate(day, posix), posix, current_year);
  return 0;
}
