#pragma once
// The running executable's own path, as the system reports it.

#include <string>
#include <string_view>

/// The full path of the running executable; empty when the system cannot
/// tell it.
std::string ExecutablePath();

/// The characters that end a folder in a path on this platform.
std::string_view PathDelimiters();
