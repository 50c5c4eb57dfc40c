#pragma once
// The rotation's texts in the form ShowToUser takes (user_output.h): the
// command texts come from the settings file and the date names from the
// regional settings, both in the ANSI code page on Windows, while the text
// they join (with the settings file's path) is UTF-8.

#include "rotation/rotation_status.h"
#include "settings/date_format.h"

RotationStatus ShownStatus(RotationStatus status);

/// The date format for writing dates into a shown text; dates are read
/// with the one the settings file was written with.
DateFormatSettings ShownDateFormat(DateFormatSettings format);
