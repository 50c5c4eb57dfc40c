#include "app/command_line.h"

#include <algorithm>

#include "resources/version.h"

LauncherMode ParseCommandLine(const std::vector<std::string>& arguments) {
  bool json = std::find(arguments.begin(), arguments.end(), "--json") != arguments.end();
  for (const std::string& argument : arguments) {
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
         "                   and what the next starts will launch; changes nothing\n"
         "  --status --json  the same as one JSON object, for scripts\n"
         "  --help           show this text\n"
         "  --version        show the version\n"
         "Any other argument is ignored.\n";
}

std::string VersionText() { return "tolvane-loader " TOLVANE_VERSION_TEXT "\n"; }
