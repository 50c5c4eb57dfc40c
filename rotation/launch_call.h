#pragma once
// Handing a command text to the desktop to open.

#include <string>

/// Opens the command text whole, minimized where the platform can ask for
/// it, with no parameters and no working folder. Never waits and reports
/// nothing: a text that cannot be opened is silently ignored.
void LaunchCall(const std::string& command_text);
