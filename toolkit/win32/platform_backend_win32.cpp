#include <windows.h>

#include "toolkit/platform_backend.h"
#include "toolkit/win32/win32_backend.h"

std::unique_ptr<Backend> CreatePlatformBackend() {
  return std::make_unique<Win32Backend>(GetModuleHandleA(nullptr));
}
