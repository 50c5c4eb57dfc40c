// The toolkit's floor on Windows: the least a Win32 program does to show one
// 414x61 window and end. Starts of the launcher are measured against it.

#include <windows.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show_command) {
  WNDCLASSA window_class{};
  window_class.lpfnWndProc = DefWindowProcA;
  window_class.hInstance = instance;
  window_class.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  window_class.lpszClassName = "ToolkitFloor";
  RegisterClassA(&window_class);
  HWND window = CreateWindowExA(0, "ToolkitFloor", "Loading", WS_OVERLAPPEDWINDOW, 192, 107, 414,
                                61, nullptr, nullptr, instance, nullptr);
  ShowWindow(window, show_command);
  PostQuitMessage(0);
  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  DestroyWindow(window);
  return 0;
}
