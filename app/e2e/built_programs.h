#pragma once
// Where the programs under test lie. The build names them in environment
// variables; a path in Unix form is turned into the Windows form under
// which wine shows the Unix root (drive Z:).

#include <string>

/// The built launcher (TOLVANE_LOADER_EXE).
std::string LoaderExecutablePath();

/// The small program that records how it was started (TOLVANE_LAUNCH_RECORDER).
std::string LaunchRecorderPath();

/// "/a/b" becomes "Z:\a\b"; a path in Windows form is returned unchanged.
std::string WindowsFormOf(const std::string& path);
