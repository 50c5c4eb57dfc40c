#include <windows.h>
// shellapi.h uses the types of windows.h, so it must come second.
#include <shellapi.h>

#include "rotation/launch_call.h"

std::optional<std::string> LaunchCall(const std::string& command_text) {
  // The shell's default action on the whole text, minimized; the result is
  // deliberately not looked at.
  ShellExecuteA(nullptr, nullptr, command_text.c_str(), nullptr, nullptr, SW_SHOWMINIMIZED);
  return std::nullopt;
}

// The shell alone decides what a text opens.
std::optional<std::string> WhyLaunchCannotStart(const std::string&) { return std::nullopt; }
