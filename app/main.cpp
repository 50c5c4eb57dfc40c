// The main block: the same on every platform; the back end is the one the
// program was built with.

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "app/UnitMain.h"
#include "app/change_programs.h"
#include "app/command_line.h"
#include "app/launch_notice.h"
#include "app/quick_exit.h"
#include "app/status_report.h"
#include "app/user_output.h"
#include "rotation/decision_guard.h"
#include "rotation/rotation_status.h"
#include "settings/calendar.h"
#include "settings/date_format.h"
#include "settings/profile_store.h"
#include "settings/settings_access.h"
#include "settings/settings_path.h"
#include "toolkit/application.h"
#include "toolkit/platform_backend.h"

namespace {

constexpr const char* kTitle = "Tolvane Loader";

// The sanitizer build ends through every destructor, so that its leak check
// sees the whole program.
constexpr bool kFullTeardown = TOLVANE_FULL_TEARDOWN;

// The end of a start: what its writes left for the system to commit (on
// Linux the folder's record of a replaced file) is committed once, so that
// a power cut after the start loses none of them.
void CommitSettings(const SettingsAccess& settings) {
  settings.context.store.Flush(settings.path());
}

// The settings of this process: the user's date format, read once, and
// what a settings object needs besides the file's path.
struct SystemSettings {
  SystemSettings() = default;
  SystemSettings(const SystemSettings&) = delete;
  SystemSettings& operator=(const SystemSettings&) = delete;

  const DateFormatSettings date_format = LoadDateFormatSettings();
  const SettingsContext context{SystemProfileStore(), date_format, SystemClock()};
};

// The options that answer with text need no window, nor a display.
bool AnswersWithText(LauncherMode mode) {
  return mode == LauncherMode::kHelp || mode == LauncherMode::kVersion ||
         mode == LauncherMode::kStatus || mode == LauncherMode::kStatusJson;
}

void AnswerWithText(LauncherMode mode) {
  if (mode == LauncherMode::kHelp) return ShowToUser(HelpText(), kTitle);
  if (mode == LauncherMode::kVersion) return ShowToUser(VersionText(), kTitle);
  const SystemSettings system;
  const std::string path = SettingsFilePath();
  const RotationStatus status = ReadRotationStatus(path, system.context);
  ShowToUser(mode == LauncherMode::kStatus ? StatusText(status, path, system.date_format)
                                           : StatusJson(status, path, system.date_format),
             kTitle);
}

}  // namespace

int main(int argc, char** argv) {
  const LauncherMode mode = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  if (AnswersWithText(mode)) {
    AnswerWithText(mode);
    return 0;
  }

  std::unique_ptr<Backend> backend;
  try {
    backend = CreatePlatformBackend();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "tolvane-loader: %s\n", error.what());
    return 1;
  }

  // The user's date format, read once before any window.
  const SystemSettings system;
  const SettingsAccess settings{SettingsFilePath, system.context};
  const std::unique_ptr<DecisionGuard> decision_guard = SystemDecisionGuard();

  {
    TApplication application(*backend);
    try {
      application.Initialize();
      application.SetTitle(kTitle);
      if (mode == LauncherMode::kSetup) {
        OpenSetupToChangePrograms(application, settings);
      } else {
        application.CreateForm(frmMain, settings, LaunchCallWithNotice, *decision_guard);
      }
      application.RunLoop();
    } catch (...) {
      application.ShowLastResortError();
      CommitSettings(settings);
      return 1;
    }
    CommitSettings(settings);
    // Ending here, the system takes every window down with the process;
    // otherwise the exit steps hide and destroy each, and the teardown
    // follows.
    if (!kFullTeardown) EndUnlessTeardownMatters(*backend);
  }
  return 0;
}
