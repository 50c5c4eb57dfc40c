#pragma once
// Handing a command text to the desktop to open.

#include <optional>
#include <string>

/// Opens the command text whole, minimized where the platform can ask for
/// it, with no parameters and no working folder, and never waits. Gives why
/// the text cannot start where the platform can tell before anything starts
/// (Linux: the answer WhyLaunchCannotStart gives, from the same lookup as
/// the launch); on Windows the shell's answer is not looked at and nothing
/// is given.
std::optional<std::string> LaunchCall(const std::string& command_text);

/// Why LaunchCall would not start `command_text` now, in a few words ("no
/// such file"), without starting anything; nothing when it would, or when
/// the platform cannot tell. The empty text starts nothing by design and is
/// no failure.
std::optional<std::string> WhyLaunchCannotStart(const std::string& command_text);
