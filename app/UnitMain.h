#pragma once
// The Loading window. Its creation handler is the daily launch decision,
// taken while the window is still hidden.

#include <functional>
#include <string>

#include "rotation/decision_guard.h"
#include "settings/settings_access.h"
#include "toolkit/form.h"

class TfrmMain : public TForm {
 public:
  using LaunchFunction = std::function<void(const std::string& command_text)>;

  /// `launch` carries out the launch call (LaunchCallWithNotice in the
  /// launcher: the launch call, and a notice where it cannot start);
  /// `guard` keeps other starts out of the decision while it runs
  /// (SystemDecisionGuard in the launcher).
  TfrmMain(TApplication& application, const SettingsAccess& settings, LaunchFunction launch,
           DecisionGuard& guard);

  /// The daily launch decision: the launch call, the quit request, or the
  /// New User window made and shown.
  void FormCreate();

 protected:
  void DeclareBindings(FormBindings& bindings) override;

 private:
  SettingsAccess settings_;
  LaunchFunction launch_;
  DecisionGuard& guard_;
};

/// The Loading window, once made.
extern TfrmMain* frmMain;
