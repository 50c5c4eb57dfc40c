#pragma once
// What --status prints: the rotation as the settings file holds it and what
// the next starts will do, as text for people or as one JSON object for
// scripts. The JSON's keys are stable; new keys may be added, none renamed.

#include <string>

#include "app/autostart.h"
#include "rotation/rotation_status.h"
#include "settings/date_format.h"

/// Plain text, one fact a line.
std::string StatusText(const RotationStatus& status, const std::string& settings_path,
                       const DateFormatSettings& format, const AutostartState& login_start);

/// One JSON object on one line. Command texts that are no valid UTF-8 have
/// each stray byte replaced by U+FFFD.
std::string StatusJson(const RotationStatus& status, const std::string& settings_path,
                       const DateFormatSettings& format, const AutostartState& login_start);
