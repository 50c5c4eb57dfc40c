#pragma once
// How a handler reaches the settings file: the path (asked at each use; in
// the launcher the same for the whole process), and what a settings object
// needs besides it.

#include <functional>
#include <string>

#include "settings/settings_file.h"

struct SettingsAccess {
  std::function<std::string()> path;  // SettingsFilePath in the launcher
  const SettingsContext& context;
};
