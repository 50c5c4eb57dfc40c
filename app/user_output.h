#pragma once
// Answering a command-line option: the text goes where a command-line
// program's output goes on the platform. The text is UTF-8.

#include <string>
#include <vector>

/// Linux: standard output. Windows, where the program has no console of
/// its own: standard output when the starter redirected it (a console as
/// such, a file or a pipe as UTF-8), else the console of the parent
/// process, else a message box captioned `title`, its text wrapped by the
/// box itself (BoxText).
void ShowToUser(const std::string& text, const std::string& title);

/// As ShowToUser, for an error: standard error on Linux; on Windows
/// standard error when redirected, else as ShowToUser, the box marked as an
/// error.
void ShowErrorToUser(const std::string& text, const std::string& title);

/// A text as the settings file holds it (or as the regional settings
/// give it), in the form ShowToUser takes: on Windows from the ANSI code
/// page to UTF-8; elsewhere, where it is UTF-8 already, as it is.
std::string ShownSettingsText(const std::string& text);

/// The program's arguments after its name, in the form ShowToUser takes
/// (a usage error repeats a value): on Windows taken from the command line
/// in UTF-16, so that a value in any script is spelled as it was typed;
/// elsewhere argv as it is.
std::vector<std::string> CommandLineArguments(int argc, char** argv);
