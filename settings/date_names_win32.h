#pragma once
// The month and weekday names of a Windows locale, for the date format
// settings (date_format_win32.cpp reads them only when the short date format
// writes a name).
#include <windows.h>

#include "settings/date_format.h"

/// Sets the twelve month names and seven day names of `settings`, short and
/// long, from `locale`; a name the system cannot give keeps its default.
void LoadDateNames(LCID locale, DateFormatSettings& settings);
