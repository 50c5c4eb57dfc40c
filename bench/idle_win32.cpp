// Keeps a wine prefix warm while the benchmark runs: a process with a hidden
// window on the virtual desktop, so that neither the desktop nor wine's
// system processes end between two measured starts. It waits until it is
// ended from outside.

#include <windows.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  WNDCLASSA window_class{};
  window_class.lpfnWndProc = DefWindowProcA;
  window_class.hInstance = instance;
  window_class.lpszClassName = "BenchIdle";
  RegisterClassA(&window_class);
  CreateWindowExA(0, "BenchIdle", "Bench idle", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr,
                  nullptr, instance, nullptr);
  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) DispatchMessageA(&message);
  return 0;
}
