#pragma once
// Telling the user, without waiting for them, that a launch cannot start:
// one line on standard error and, where a notification service runs on the
// session bus, a desktop notification that names the command and how to
// change it. Neither changes what the start does, its exit code or the
// settings file. An ordinary start pays nothing for it: the notification
// path is taken only when the command cannot start.

#include <ostream>
#include <string>

/// Where the notification goes; tests replace it.
class DesktopNotifier {
 public:
  virtual ~DesktopNotifier() = default;
  /// Shows a notification where a notification service runs, else nothing.
  /// Never waits for the user and never fails.
  virtual void Notify(const std::string& summary, const std::string& body) = 0;
};

/// The line and the notification for `command_text`, which cannot start for
/// `reason`, the answer of the launch call (launch_call.h).
void TellLaunchCannotStart(const std::string& command_text, const std::string& reason,
                           std::ostream& errors, DesktopNotifier& notifier);

/// The launch call of the launcher (launch_call.h), with the notice where
/// the command cannot start (Linux; elsewhere the launch call alone).
void LaunchCallWithNotice(const std::string& command_text);
