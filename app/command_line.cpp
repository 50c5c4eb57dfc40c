#include "app/command_line.h"

#include <algorithm>

#include "resources/version.h"

namespace {

LauncherMode AutostartMode(const std::string* value, std::string* error) {
  if (value && *value == "on") return LauncherMode::kAutostartOn;
  if (value && *value == "off") return LauncherMode::kAutostartOff;
  if (error) {
    *error = value ? "tolvane-loader: --autostart takes on or off, not \"" + *value + "\"\n"
                   : "tolvane-loader: --autostart needs a value: on or off\n";
  }
  return LauncherMode::kUsageError;
}

}  // namespace

LauncherMode ParseCommandLine(const std::vector<std::string>& arguments, std::string* error) {
  bool json = std::find(arguments.begin(), arguments.end(), "--json") != arguments.end();
  for (size_t at = 0; at < arguments.size(); ++at) {
    const std::string& argument = arguments[at];
    if (argument == "--autostart") {
      return AutostartMode(at + 1 < arguments.size() ? &arguments[at + 1] : nullptr, error);
    }
    if (argument == "--setup") return LauncherMode::kSetup;
    if (argument == "--status") return json ? LauncherMode::kStatusJson : LauncherMode::kStatus;
    if (argument == "--help") return LauncherMode::kHelp;
    if (argument == "--version") return LauncherMode::kVersion;
  }
  return LauncherMode::kStart;
}

std::string HelpText() {
  return "Usage: tolvane-loader [option]\n"
         "Starts today's program of the rotation and ends.\n"
         "The first start opens the New User window, where the programs are chosen.\n"
         "\n"
         "Options:\n"
         "  --setup          change the programs: the New User window with the saved\n"
         "                   programs; OK starts the rotation again at the first one\n"
         "  --status         show the programs, today's program, the next launch date\n"
         "                   and what the next starts will launch, and whether it\n"
         "                   starts at login; changes nothing\n"
         "  --status --json  the same as one JSON object, for scripts\n"
         "  --autostart on   start this launcher at every login: the autostart entry\n"
         "                   (Linux) or a shortcut in the Startup folder (Windows)\n"
         "  --autostart off  no longer start it at login\n"
         "  --help           show this text\n"
         "  --version        show the version\n"
         "Any other argument is ignored.\n";
}

std::string VersionText() { return "tolvane-loader " TOLVANE_VERSION_TEXT "\n"; }
