#include <iostream>

#include "app/desktop_notifier.h"
#include "app/launch_notice.h"
#include "rotation/launch_call.h"

void LaunchCallWithNotice(const std::string& command_text) {
  // The launch's own lookup gives the reason: nothing is looked up twice.
  if (std::optional<std::string> reason = LaunchCall(command_text)) {
    TellLaunchCannotStart(command_text, *reason, std::cerr, SessionBusNotifier());
  }
}
