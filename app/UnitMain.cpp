/*
 * Runs the start-up decision from the window's creation handler and turns its outcome into
 * actions: a launch through the caller's function, a quit request to the application, or the setup
 * window made and shown. The window keeps its own settings access and launch function, but only
 * borrows the guard, which must outlive it.
 */
#include "app/UnitMain.h"

#include "rotation/daily_launch.h"
#include "setup/NewUnit.h"
#include "toolkit/application.h"

TfrmMain* frmMain = nullptr;

namespace {

class WindowLaunchHost : public LaunchHost {
 public:
  WindowLaunchHost(TApplication& application, const SettingsAccess& settings,
                   const TfrmMain::LaunchFunction& launch)
      : application_(application), settings_(settings), launch_(launch) {}

  void LaunchCall(const std::string& command_text) override { launch_(command_text); }
  void QuitRequest() override { application_.QuitRequest(); }
  void OpenFirstRunSetup() override {
    application_.CreateForm(frmNewUser, settings_);
    frmNewUser->Show();
  }

 private:
  TApplication& application_;
  const SettingsAccess& settings_;
  const TfrmMain::LaunchFunction& launch_;
};

}  // namespace

TfrmMain::TfrmMain(TApplication& application, const SettingsAccess& settings, LaunchFunction launch,
                   DecisionGuard& guard)
    : TForm(application, "TfrmMain"),
      settings_(settings),
      launch_(std::move(launch)),
      guard_(guard) {}

void TfrmMain::DeclareBindings(FormBindings& bindings) {
  bindings.Handler("FormCreate", [this] { FormCreate(); });
}

void TfrmMain::FormCreate() {
  // Both hosts live on the stack and window_host holds references to this window's members, so
  // nothing may keep either one after the call.
  WindowLaunchHost window_host(Application(), settings_, launch_);
  SetupKeepsTheStartUp host(window_host);
  RunDailyLaunchDecision(settings_.path(), settings_.context, host, guard_);
}
