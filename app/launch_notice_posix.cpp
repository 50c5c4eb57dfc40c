#include <iostream>

#include "app/desktop_notifier.h"
#include "app/launch_notice.h"
#include "rotation/launch_call.h"
#include "rotation/launch_check_posix.h"

void LaunchCallWithNotice(const std::string& command_text) {
  // Checked before the launch, so that both see the same files.
  std::optional<std::string> reason = WhyLaunchCannotStart(command_text);
  LaunchCall(command_text);
  if (reason) TellLaunchCannotStart(command_text, *reason, std::cerr, SessionBusNotifier());
}
