#pragma once
// The user's regional date settings: the short date format, the date
// separator and the names of months and weekdays. Each platform reads them
// in its own file (date_format_posix.cpp, date_format_win32.cpp).

#include <array>
#include <string>

struct DateFormatSettings {
  std::string short_date_format = "m/d/yy";
  char date_separator = '/';
  std::array<std::string, 12> short_month_names{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::array<std::string, 12> long_month_names{"January",   "February", "March",    "April",
                                               "May",       "June",     "July",     "August",
                                               "September", "October",  "November", "December"};
  // Indexed by DayOfWeek: 0 is Sunday.
  std::array<std::string, 7> short_day_names{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  std::array<std::string, 7> long_day_names{"Sunday",   "Monday", "Tuesday", "Wednesday",
                                            "Thursday", "Friday", "Saturday"};
};

/// Reads the user's regional date settings; any setting that cannot be had
/// keeps its default ("m/d/yy", "/", English names). Called once at start-up.
DateFormatSettings LoadDateFormatSettings();
