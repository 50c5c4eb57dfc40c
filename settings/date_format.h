#pragma once
// Short date texts: how a day number is written to the settings file and read
// back, following the user's regional date settings.

#include <array>
#include <string>
#include <string_view>

#include "settings/calendar.h"

struct DateFormatSettings {
  std::string short_date_format = "m/d/yy";
  char date_separator = '/';
  std::array<std::string, 12> short_month_names{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::array<std::string, 12> long_month_names{"January", "February", "March",     "April",
                                               "May",     "June",     "July",      "August",
                                               "September", "October", "November", "December"};
  // Indexed by DayOfWeek: 0 is Sunday.
  std::array<std::string, 7> short_day_names{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  std::array<std::string, 7> long_day_names{"Sunday",   "Monday", "Tuesday", "Wednesday",
                                            "Thursday", "Friday", "Saturday"};
};

/// Reads the user's regional date settings; any setting that cannot be had
/// keeps its default ("m/d/yy", "/", English names). Called once at start-up.
DateFormatSettings LoadDateFormatSettings();

/// The short date text of a day number.
std::string WriteShortDate(DayNumber day, const DateFormatSettings& format);

/// The day number a short date text stands for; two-digit years and missing
/// years are placed relative to current_year. Throws EConvertError
/// ("'<text>' is not a valid date") when the text is no valid date.
DayNumber ReadShortDate(std::string_view text, const DateFormatSettings& format,
                        int current_year);
