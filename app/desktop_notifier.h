#pragma once
// The desktop's notification service (org.freedesktop.Notifications on the
// session bus), for the notices of launch_notice.h. Linux only.

#include "app/launch_notice.h"

/// Sends to the service where one runs on the session bus; with no session
/// bus, or no service on it, it does nothing. It waits for the service's
/// answer, which comes at once, at most a second, never for the user.
DesktopNotifier& SessionBusNotifier();
