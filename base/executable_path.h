#pragma once
// The running executable's own path, as the system reports it.

#include <string>
#include <string_view>

/// The full path of the running executable, as the system reported it at
/// start-up (before main): the same for the whole process, also after the
/// file is replaced or moved while the program runs. Empty when the system
/// cannot tell it. On Windows it is UTF-8 (taken through the wide
/// functions), whatever the ANSI code page can spell.
const std::string& ExecutablePath();

/// The characters that end a folder in a path on this platform.
std::string_view PathDelimiters();
