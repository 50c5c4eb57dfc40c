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
