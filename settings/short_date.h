#pragma once
// Short date texts: how a day number is written to the settings file and read
// back, following the user's regional date settings.

#include <string>
#include <string_view>

#include "settings/calendar.h"
#include "settings/date_format.h"

/// The short date text of a day number.
std::string WriteShortDate(DayNumber day, const DateFormatSettings& format);

/// The day number a short date text stands for; two-digit years and missing
/// years are placed relative to current_year. Throws EConvertError
/// ("'<text>' is not a valid date") when the text is no valid date.
DayNumber ReadShortDate(std::string_view text, const DateFormatSettings& format, int current_year);

/// Whether WriteShortDate with `short_date_format` writes a month or weekday
/// name (a run of three or more "d" or "m", in either case), and so needs
/// the names of DateFormatSettings. Literal text is not told apart: a quoted
/// "mmm" counts too.
bool ShortDateFormatWritesNames(std::string_view short_date_format);
