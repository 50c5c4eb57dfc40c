#pragma once
// Answering a command-line option: the text goes where a command-line
// program's output goes on the platform.

#include <string>

/// Linux: standard output. Windows, where the program has no console of
/// its own: standard output when the starter redirected it, else the
/// console of the parent process, else a message box captioned `title`.
void ShowToUser(const std::string& text, const std::string& title);

/// As ShowToUser, for an error: standard error on Linux; on Windows
/// standard error when redirected, else as ShowToUser, the box marked as an
/// error.
void ShowErrorToUser(const std::string& text, const std::string& title);
