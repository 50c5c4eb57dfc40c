#include "app/launch_notice.h"
#include "rotation/launch_call.h"

// The shell starts or refuses on its own; the launch call's result is not
// looked at, so there is nothing to tell.
void LaunchCallWithNotice(const std::string& command_text) { LaunchCall(command_text); }
