// The main block: the same on every platform; the back end is the one the
// program was built with.

#include <cstdio>
#include <cstdlib>
#include <exception>

#include "app/UnitMain.h"
#include "app/quick_exit.h"
#include "rotation/decision_guard.h"
#include "rotation/launch_call.h"
#include "settings/calendar.h"
#include "settings/date_format.h"
#include "settings/profile_store.h"
#include "settings/settings_path.h"
#include "toolkit/application.h"
#include "toolkit/platform_backend.h"

namespace {

// The sanitizer build ends through every destructor, so that its leak check
// sees the whole program.
constexpr bool kFullTeardown = TOLVANE_FULL_TEARDOWN;

}  // namespace

int main() {
  std::unique_ptr<Backend> backend;
  try {
    backend = CreatePlatformBackend();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "tolvane-loader: %s\n", error.what());
    return 1;
  }

  // The user's date format, read once before any window.
  const DateFormatSettings date_format = LoadDateFormatSettings();
  const SettingsContext context{SystemProfileStore(), date_format, SystemClock()};
  const SettingsAccess settings{SettingsFilePath, context};
  const std::unique_ptr<DecisionGuard> decision_guard = SystemDecisionGuard();

  {
    TApplication application(*backend);
    try {
      application.Initialize();
      application.SetTitle("Tolvane Loader");
      application.CreateForm(frmMain, settings, LaunchCall, *decision_guard);
      application.Run();
    } catch (...) {
      application.ShowLastResortError();
      return 1;
    }
  }
  if (!kFullTeardown) EndUnlessTeardownMatters(*backend);
  return 0;
}
