// The main block: the same on every platform; the back end is the one the
// program was built with.

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "app/UnitMain.h"
#include "app/autostart.h"
#include "app/change_programs.h"
#include "app/command_line.h"
#include "app/launch_notice.h"
#include "app/quick_exit.h"
#include "app/shown_status.h"
#include "app/status_report.h"
#include "app/user_output.h"
#include "rotation/decision_guard.h"
#include "rotation/launch_call.h"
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
// what a settings object needs besides the file's path, on `store` (the
// system's, or its reader that never writes).
struct SystemSettings {
  explicit SystemSettings(ProfileStore& store = SystemProfileStore()) : store(store) {}
  SystemSettings(const SystemSettings&) = delete;
  SystemSettings& operator=(const SystemSettings&) = delete;

  ProfileStore& store;
  const DateFormatSettings date_format = LoadDateFormatSettings();
  const SettingsContext context{store, date_format, SystemClock()};
};

// The options that answer with text need no window, nor a display.
bool AnswersWithText(LauncherMode mode) {
  return mode != LauncherMode::kStart && mode != LauncherMode::kSetup;
}

// Turns the start at login on or off; the settings file is not touched.
int AnswerAutostart(bool on) {
  const AutostartAnswer answer = TurnAutostart(*SystemAutostartPlace(), on);
  if (answer.exit_code == 0) {
    ShowToUser(answer.text + "\n", "Start at login");
  } else {
    ShowErrorToUser(answer.text + "\n", "Start at login");
  }
  return answer.exit_code;
}

// The exit code of the answer. A message box's title is short, so that no
// window manager cuts it.
int AnswerWithText(LauncherMode mode, const std::string& usage_error) {
  if (mode == LauncherMode::kUsageError) {
    ShowErrorToUser(usage_error, "Usage error");
    return 2;
  }
  if (mode == LauncherMode::kAutostartOn || mode == LauncherMode::kAutostartOff) {
    return AnswerAutostart(mode == LauncherMode::kAutostartOn);
  }
  if (mode == LauncherMode::kHelp || mode == LauncherMode::kVersion) {
    if (mode == LauncherMode::kHelp) {
      ShowToUser(HelpText(), "Help");
    } else {
      ShowToUser(VersionText(), "Version");
    }
    return 0;
  }
  const SystemSettings system(SystemProfileReader());
  const std::string path = SettingsFilePath();
  const RotationStatus status =
      ShownStatus(ReadRotationStatus(path, system.context, WhyLaunchCannotStart));
  const DateFormatSettings shown_format = ShownDateFormat(system.date_format);
  const AutostartState login_start = ReadAutostartState(*SystemAutostartPlace());
  ShowToUser(mode == LauncherMode::kStatus ? StatusText(status, path, shown_format, login_start)
                                           : StatusJson(status, path, shown_format, login_start),
             "Status");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string usage_error;
  const LauncherMode mode = ParseCommandLine(CommandLineArguments(argc, argv), &usage_error);
  if (AnswersWithText(mode)) return AnswerWithText(mode, usage_error);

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
    // A teardown that may hang is never waited for, not even for the leak
    // check of a build that ends through every destructor.
    if (!kFullTeardown || backend->TeardownMayHang()) EndUnlessTeardownMatters(*backend);
  }
  return 0;
}
