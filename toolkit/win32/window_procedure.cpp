/*
 * Registers a window class at most once per process and module, turning a refusal by the system
 * into an exception.
 */
#include "toolkit/win32/window_procedure.h"

#include <string>

#include "toolkit/errors.h"

void RegisterWindowClassOnce(HINSTANCE instance, const char* name, WNDPROC procedure,
                             const WindowClassLook& look) {
  WNDCLASSEXA existing{};
  existing.cbSize = sizeof existing;
  // A class that already exists keeps its first procedure and look; the arguments of a later call
  // are ignored.
  if (GetClassInfoExA(instance, name, &existing)) return;

  WNDCLASSEXA window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.lpfnWndProc = procedure;
  window_class.hInstance = instance;
  window_class.hIcon = look.icon != nullptr ? LoadIconA(instance, look.icon) : nullptr;
  window_class.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  // A system colour passed in place of a brush must be its index plus one.
  window_class.hbrBackground =
      look.button_face ? reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1) : nullptr;
  window_class.lpszClassName = name;
  if (RegisterClassExA(&window_class) == 0) {
    throw EWindowingError(std::string("The window class ") + name + " cannot be registered");
  }
}
