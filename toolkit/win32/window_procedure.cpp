#include "toolkit/win32/window_procedure.h"

#include <string>

#include "toolkit/errors.h"

void RegisterWindowClassOnce(const WNDCLASSEXA& window_class) {
  WNDCLASSEXA existing{};
  existing.cbSize = sizeof existing;
  if (GetClassInfoExA(window_class.hInstance, window_class.lpszClassName, &existing)) return;
  if (RegisterClassExA(&window_class) == 0) {
    throw EWindowingError(std::string("The window class ") + window_class.lpszClassName +
                          " cannot be registered");
  }
}
