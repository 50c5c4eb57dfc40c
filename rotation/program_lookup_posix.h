#pragma once
// How a command text is matched to a program on Linux, for the launch plan
// (launch_check_posix.h): a text with a "/" is a path, a bare name is looked
// up on PATH.

#include <optional>
#include <string>

/// The desktop's opener, to which a document, a folder or a URL goes.
inline constexpr const char* kDesktopOpener = "xdg-open";

/// Whether `path` names a regular file that the user may execute.
bool IsExecutableFile(const std::string& path);

/// The executable a bare name stands for, searched like the shell's PATH
/// lookup (an empty entry is the current folder); nothing when none is found.
std::optional<std::string> FindOnPath(const std::string& name);

/// The executable `command_text` names: the text itself when it has a "/"
/// and is an executable file, else the bare name found on PATH; nothing
/// when it names none.
std::optional<std::string> ProgramNamedBy(const std::string& command_text);
