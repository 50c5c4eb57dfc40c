#include <windows.h>

#include <exception>

#include "toolkit/platform_backend.h"
#include "toolkit/win32/win32_backend.h"

std::unique_ptr<Backend> CreatePlatformBackend() {
  try {
    return std::make_unique<Win32Backend>(GetModuleHandleA(nullptr));
  } catch (const std::exception& error) {
    // A GUI program has no console for the main block's one-line report, so
    // the user is told in a box of its own before the process ends.
    MessageBoxA(nullptr, error.what(), "Application Error", MB_OK | MB_ICONERROR | MB_TASKMODAL);
    throw;
  }
}
