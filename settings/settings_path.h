#pragma once
// Where the settings file lies: beside the executable, named after it.

#include <string>
#include <string_view>

/// The settings file for an executable path: folder kept, file name with
/// "A".."Z" lower-cased and its last extension replaced by ".ini". The last
/// of any character in `delimiters` ends the folder part.
std::string SettingsPathFor(std::string_view executable_path, std::string_view delimiters);

/// The settings file of the running executable: derived once from the path
/// the executable had at start-up, the same for the whole process (a New
/// User window open while the program is reinstalled still saves beside it).
/// Empty when the system cannot tell the executable's path.
std::string SettingsFilePath();
