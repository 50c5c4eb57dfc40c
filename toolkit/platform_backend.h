#pragma once
// The back end of the platform the program was built for. Each back end
// supplies this one function in its own folder: toolkit/qt/platform_backend_qt.cpp
// and toolkit/win32/platform_backend_win32.cpp.

#include <memory>

#include "toolkit/backend.h"

/// Connects to the windowing system and makes the application window.
/// Throws Exception when that is impossible (no display to connect to).
std::unique_ptr<Backend> CreatePlatformBackend();
