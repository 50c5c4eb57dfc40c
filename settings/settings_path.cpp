#include "settings/settings_path.h"

#include "base/ascii_case.h"
#include "base/executable_path.h"

std::string SettingsPathFor(std::string_view executable_path, std::string_view delimiters) {
  size_t split = executable_path.find_last_of(delimiters);
  size_t name_start = split == std::string_view::npos ? 0 : split + 1;

  std::string name = AsciiLowerCase(executable_path.substr(name_start));
  // Searching the name alone keeps a dot in a folder, as in /opt/v1.2/loader, from being taken for
  // the extension's.
  size_t dot = name.rfind('.');
  if (dot != std::string::npos) name.erase(dot);
  name += ".ini";

  return std::string(executable_path.substr(0, name_start)) + name;
}

std::string SettingsFilePath() {
  // No path where the system cannot tell the executable's: every read then
  // gives the defaults and every write fails, rather than use a file in
  // whatever folder is current.
  static const std::string path = ExecutablePath().empty()
                                      ? std::string()
                                      : SettingsPathFor(ExecutablePath(), PathDelimiters());
  return path;
}
