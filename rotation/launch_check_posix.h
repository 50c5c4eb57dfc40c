#pragma once
// Whether the launch call can start a command text, as far as the launcher
// can tell at once, before anything is started: the same lookup as the
// launch call's (a text with a "/" is a path, a bare name is looked up on
// PATH, anything else goes to the desktop's opener, xdg-open). What the
// opener does with a text it is handed is its own affair.

#include <optional>
#include <string>

/// Why `command_text` cannot start, in a few words ("no such file"), or
/// nothing when it can, or when only the opener could tell. The empty text
/// starts nothing by design and is no failure.
std::optional<std::string> WhyLaunchCannotStart(const std::string& command_text);
