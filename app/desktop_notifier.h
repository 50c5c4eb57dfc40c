#pragma once
// The desktop's notification service (org.freedesktop.Notifications on the
// session bus), for the notices of launch_notice.h. Linux only.

#include "app/launch_notice.h"

/// Sends to the service where one runs on the session bus; with no session
/// bus, or no service running on it, it does nothing, and starts none. It
/// waits for one answer, which comes at once, at most a second in all,
/// never for the user.
DesktopNotifier& SessionBusNotifier();
