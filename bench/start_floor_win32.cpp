// The start's floor on Windows: the least Win32 program that does what an
// ordinary start of the launcher must, written without the launcher's code.
//
// Its settings file lies beside it, named like it with ".ini". It reads the
// regional short date format and date separator once and the local date
// once; makes the five reads (the next launch date, the first-run flag, the
// slot index, the program slot, the highest slot index) and the three
// writes (the next launch date as tomorrow, today's program, the next slot
// index), one profile call each; hands the program to the shell minimized;
// makes the hidden application window and the Loading window it owns, shows
// the Loading window once, takes the quit request at the first turn of the
// loop and ends.

#include <windows.h>
// After windows.h, whose types it uses.
#include <shellapi.h>

#include <cstdlib>
#include <string>

namespace {

std::string SettingsFilePath() {
  char path[MAX_PATH + 1];
  DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
  std::string settings(path, length);
  return settings.substr(0, settings.find_last_of('.')) + ".ini";
}

// `date` in the regional short date format: d, dd, M, MM, yy and yyyy, the
// separator in place of "/", quotes and other letters as they are.
std::string ShortDate(const SYSTEMTIME& date, const std::string& format, char separator) {
  std::string text;
  for (size_t i = 0; i < format.size();) {
    char c = format[i];
    size_t run = 1;
    while (i + run < format.size() && format[i + run] == c) ++run;
    char number[8];
    if (c == 'd' || c == 'M') {
      int value = c == 'd' ? date.wDay : date.wMonth;
      wsprintfA(number, run >= 2 ? "%02d" : "%d", value);
      text += number;
    } else if (c == 'y') {
      wsprintfA(number, run >= 4 ? "%04d" : "%02d", run >= 4 ? date.wYear : date.wYear % 100);
      text += number;
    } else if (c == '/') {
      text.append(run, separator);
    } else {
      text.append(run, c);
    }
    i += run;
  }
  return text;
}

SYSTEMTIME NextDay(SYSTEMTIME date) {
  FILETIME time;
  SystemTimeToFileTime(&date, &time);
  ULARGE_INTEGER ticks{{time.dwLowDateTime, time.dwHighDateTime}};
  ticks.QuadPart += 24ull * 60 * 60 * 10'000'000;
  time = {ticks.LowPart, ticks.HighPart};
  FileTimeToSystemTime(&time, &date);
  return date;
}

std::string Read(const char* section, const char* key, const char* fallback,
                 const std::string& settings) {
  char value[2048];
  DWORD length =
      GetPrivateProfileStringA(section, key, fallback, value, sizeof value, settings.c_str());
  return std::string(value, length);
}

void Write(const char* section, const char* key, const std::string& value,
           const std::string& settings) {
  if (!WritePrivateProfileStringA(section, key, value.c_str(), settings.c_str())) ExitProcess(1);
}

HWND MakeWindow(HINSTANCE instance, const char* class_name, const char* title, DWORD style,
                HWND owner) {
  WNDCLASSA window_class{};
  window_class.lpfnWndProc = DefWindowProcA;
  window_class.hInstance = instance;
  window_class.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  window_class.lpszClassName = class_name;
  RegisterClassA(&window_class);
  return CreateWindowExA(0, class_name, title, style, 192, 107, 414, 61, owner, nullptr, instance,
                         nullptr);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show_command) {
  char format[80] = "M/d/yyyy";
  char separator[2] = "/";
  GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SSHORTDATE, format, sizeof format);
  GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDATE, separator, sizeof separator);
  SYSTEMTIME now;
  GetLocalTime(&now);
  const std::string today = ShortDate(now, format, separator[0]);

  // The ordinary start: the next launch date is today (here: missing, which
  // reads as today), the first-run setup is done.
  const std::string settings = SettingsFilePath();
  if (Read("Next", "Date", today.c_str(), settings) != today) return 1;
  if (Read("First", "First", "Yes", settings) == "Yes") return 1;
  int slot = std::atoi(Read("Next", "Program", "0", settings).c_str());
  std::string program = Read("Programs", std::to_string(slot).c_str(), "", settings);
  Write("Next", "Date", ShortDate(NextDay(now), format, separator[0]), settings);
  ShellExecuteA(nullptr, nullptr, program.c_str(), nullptr, nullptr, SW_SHOWMINIMIZED);
  Write("today", "program", program, settings);
  int highest = std::atoi(Read("Programs", "Total", "5", settings).c_str());
  Write("Next", "Program", std::to_string(highest == slot ? 0 : slot + 1), settings);

  // The application window: hidden, it owns the Loading window.
  HWND application =
      MakeWindow(instance, "StartFloorApplication", "Tolvane Loader", WS_POPUP, nullptr);
  HWND window = MakeWindow(instance, "StartFloorLoading", "Loading",
                           WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, application);
  ShowWindow(window, show_command);
  PostQuitMessage(0);
  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  return 0;
}
