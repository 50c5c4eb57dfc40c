#pragma once
// What --status prints: the rotation as the settings file holds it and what
// the next starts will do, as text for people or as one JSON object for
// scripts. The JSON's keys are stable; new keys may be added, none renamed.

#include <string>

#include "app/autostart.h"
#include "rotation/rotation_status.h"
#include "settings/date_format.h"

/// Plain text, one fact a line, each start and the date worded from what
/// the forecast's starts do; a launch that cannot start in the words of the
/// launch notice; a start that a refused write stops, with its error box.
std::string StatusText(const RotationStatus& status, const std::string& settings_path,
                       const DateFormatSettings& format, const AutostartState& login_start);

/// One JSON object on one line, valid for any bytes: control characters
/// escaped, what is no UTF-8 character replaced by U+FFFD (ValidUtf8). A
/// start lists the launches that hand something on, the empty text left
/// out, and beside them why each cannot start, or null; where a write the
/// file refuses stops the start, the text of its error box, else null.
std::string StatusJson(const RotationStatus& status, const std::string& settings_path,
                       const DateFormatSettings& format, const AutostartState& login_start);
