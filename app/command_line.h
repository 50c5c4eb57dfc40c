#pragma once
// The launcher's command line: the few options it answers, and the help
// text that lists them. Any other argument is ignored, so that shortcuts
// made with arguments keep starting the launcher as before.

#include <string>
#include <vector>

enum class LauncherMode {
  kStart,         // no option: the daily launch decision, as always
  kSetup,         // --setup: the New User window with the saved programs
  kStatus,        // --status: the rotation, as text for people
  kStatusJson,    // --status --json: the same, for scripts
  kHelp,          // --help
  kVersion,       // --version
  kAutostartOn,   // --autostart on: start this executable at login
  kAutostartOff,  // --autostart off: no longer
  kUsageError,    // an option recognised, with a value it does not take
};

/// The mode that `arguments` (without the program's name) ask for: the first
/// option recognised decides; --json counts only beside --status; --autostart
/// takes the argument after it. With kUsageError, `error` (where given) gets
/// one line that says what is wrong.
LauncherMode ParseCommandLine(const std::vector<std::string>& arguments,
                              std::string* error = nullptr);

/// What --help prints.
std::string HelpText();

/// What --version prints: the program's name and version, one line.
std::string VersionText();
