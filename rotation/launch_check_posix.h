#pragma once
// What the launch call does with a command text on Linux, decided by one
// lookup that the launch and the check of a text share (launch_call.h):
//   - a text that names an executable (a path holding "/", or a bare name
//     found on PATH) starts that program with no arguments;
//   - an existing file or folder, or a URL ("scheme:" of RFC 3986), goes to
//     the desktop's opener, xdg-open, as its one argument, never as one of
//     its options: a relative path that starts with "-" goes as "./-name";
//   - anything else cannot start, and the answer says why.
// What the opener does with a text it is handed is its own affair.

#include <optional>
#include <string>
#include <vector>

/// The reason given for a text with blanks whose first word names a program.
inline constexpr const char* kArgumentsNotSupported =
    "commands are opened whole: arguments are not supported";

struct LaunchPlan {
  /// The program to execute and its arguments; empty when nothing starts.
  std::vector<std::string> command;
  /// Why nothing starts; nothing for the empty text, which starts nothing
  /// by design.
  std::optional<std::string> cannot_start;
};

/// The plan for `command_text`, from the files and PATH as they are now.
LaunchPlan PlanLaunch(const std::string& command_text);
