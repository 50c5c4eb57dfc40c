// The job's floor on Windows: the least a Win32 program does to take the
// launcher's job once. It reads the program to start from its settings file
// (beside the executable, named like it with ".ini"), writes it back as
// today's program, hands it to the shell minimized, shows one 414x61 window
// and ends: one profile read, one profile write, one ShellExecuteA, one
// window.

#include <windows.h>
// After windows.h, whose types it uses.
#include <shellapi.h>

#include <string>

namespace {

std::string SettingsFilePath() {
  char path[MAX_PATH];
  DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
  std::string settings(path, length);
  return settings.substr(0, settings.find_last_of('.')) + ".ini";
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show_command) {
  const std::string settings = SettingsFilePath();
  char program[2048];
  DWORD length =
      GetPrivateProfileStringA("Programs", "0", "", program, sizeof program, settings.c_str());
  program[length] = '\0';
  WritePrivateProfileStringA("today", "program", program, settings.c_str());
  ShellExecuteA(nullptr, nullptr, program, nullptr, nullptr, SW_SHOWMINIMIZED);

  WNDCLASSA window_class{};
  window_class.lpfnWndProc = DefWindowProcA;
  window_class.hInstance = instance;
  window_class.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  window_class.lpszClassName = "JobFloor";
  RegisterClassA(&window_class);
  HWND window = CreateWindowExA(0, "JobFloor", "Loading", WS_OVERLAPPEDWINDOW, 192, 107, 414, 61,
                                nullptr, nullptr, instance, nullptr);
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
