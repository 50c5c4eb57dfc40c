// The main block: the same on every platform; the back end is the one the
// program was built with.

#include <cstdio>
#include <cstdlib>
#include <exception>

#include "app/UnitMain.h"
#include "rotation/launch_call.h"
#include "settings/calendar.h"
#include "settings/date_format.h"
#include "settings/profile_store.h"
#include "settings/settings_access.h"
#include "settings/settings_path.h"
#include "toolkit/application.h"
#include "toolkit/platform_backend.h"

namespace {

// The sanitizer build ends through every destructor, so that its leak check
// sees the whole program.
constexpr bool kFullTeardown = TOLVANE_FULL_TEARDOWN;

// Once the loop has ended, the windows are destroyed and every settings
// write has been in its file since it returned: all that is left is the
// toolkit's teardown, which frees what the system frees anyway (with Qt on
// X11 it first loads the whole font configuration, only to free it). Unless
// the back end still has something to do there that the user would notice,
// the process ends here.
void EndUnlessTeardownMatters(const Backend& backend) {
  if (kFullTeardown || backend.TeardownIsVisible()) return;
  std::fflush(nullptr);
  std::_Exit(0);
}

// The end of a start: what its writes left for the system to commit (on
// Linux the folder's record of a replaced file) is committed once, so that
// a power cut after the start loses none of them.
void CommitSettings(const SettingsAccess& settings) {
  settings.context.store.Flush(settings.path());
}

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

  {
    TApplication application(*backend);
    try {
      application.Initialize();
      application.SetTitle("Tolvane Loader");
      application.CreateForm(frmMain, settings, LaunchCall);
      application.Run();
    } catch (...) {
      application.ShowLastResortError();
      CommitSettings(settings);
      return 1;
    }
  }
  CommitSettings(settings);
  EndUnlessTeardownMatters(*backend);
  return 0;
}
