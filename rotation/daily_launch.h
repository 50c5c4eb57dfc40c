#pragma once
// The decision taken at every start: the rotation launch on the first start
// of a day, a repeat launch of today's program on later starts, or the
// first-run setup while it is due.

#include <string>

#include "rotation/decision_guard.h"
#include "settings/settings_file.h"

/// What the decision asks of its surroundings.
class LaunchHost {
 public:
  virtual ~LaunchHost() = default;
  virtual void LaunchCall(const std::string& command_text) = 0;
  /// Asks the message loop to end; returns at once.
  virtual void QuitRequest() = 0;
  /// Creates and shows the New User window, not modal; returns at once.
  virtual void OpenFirstRunSetup() = 0;
};

/// How a start's quit requests reach the host: a start that opens the
/// first-run setup stays up for the user, even when the decision asked to
/// quit before it opened the setup (a repeat launch on a day whose setup was
/// cancelled). The launch call and the setup go on to `host` as they come;
/// each quit request is held and handed on when this goes out of scope, also
/// after a failed write, unless the setup has been opened.
class SetupKeepsTheStartUp : public LaunchHost {
 public:
  explicit SetupKeepsTheStartUp(LaunchHost& host) : host_(host) {}
  ~SetupKeepsTheStartUp() override {
    for (int i = 0; i < quits_asked_ && !setup_opened_; ++i) host_.QuitRequest();
  }
  SetupKeepsTheStartUp(const SetupKeepsTheStartUp&) = delete;
  SetupKeepsTheStartUp& operator=(const SetupKeepsTheStartUp&) = delete;

  void LaunchCall(const std::string& command_text) override { host_.LaunchCall(command_text); }
  void QuitRequest() override { ++quits_asked_; }
  void OpenFirstRunSetup() override {
    host_.OpenFirstRunSetup();
    setup_opened_ = true;
  }

 private:
  LaunchHost& host_;
  int quits_asked_ = 0;
  bool setup_opened_ = false;
};

/// Runs the decision once on the settings file at `settings_path`. A failed
/// settings write throws EIniFileException and stops the decision there.
void RunDailyLaunchDecision(const std::string& settings_path, const SettingsContext& context,
                            LaunchHost& host);

/// The same, with every other start on the same settings file kept out by
/// `guard` from before the decision's first read to after its last write,
/// whichever way it ends, a failed write included. A start that does not
/// get the guard decides unguarded.
void RunDailyLaunchDecision(const std::string& settings_path, const SettingsContext& context,
                            LaunchHost& host, DecisionGuard& guard);
