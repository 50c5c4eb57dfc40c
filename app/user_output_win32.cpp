#include <windows.h>
// shellapi.h uses the types of windows.h, so it must come second.
#include <shellapi.h>

#include "app/box_text.h"
#include "app/user_output.h"
#include "base/wide_text_win32.h"

namespace {

bool Usable(HANDLE handle) { return handle != nullptr && handle != INVALID_HANDLE_VALUE; }

// A console shows a line break as CR LF.
std::string WithCrLf(const std::string& text) {
  std::string converted;
  for (char c : text) {
    if (c == '\n') converted += '\r';
    converted += c;
  }
  return converted;
}

// A console takes the text as UTF-16, whatever its code page; a file or a
// pipe gets the UTF-8 bytes.
bool WriteAll(HANDLE handle, const std::string& text) {
  if (!Usable(handle)) return false;
  DWORD mode = 0;
  DWORD written = 0;
  if (GetConsoleMode(handle, &mode)) {
    std::wstring wide = WideFromUtf8(WithCrLf(text));
    return WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr) &&
           written == wide.size();
  }
  return WriteFile(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
         written == text.size();
}

void Show(DWORD standard_handle, const std::string& text, const std::string& title, UINT icon) {
  // A GUI program gets standard handles only when its starter passed them.
  if (WriteAll(GetStdHandle(standard_handle), text)) return;
  if (AttachConsole(ATTACH_PARENT_PROCESS)) {
    HANDLE console =
        CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    bool written = WriteAll(console, text);
    if (Usable(console)) CloseHandle(console);
    FreeConsole();
    if (written) return;
  }
  MessageBoxW(nullptr, WideFromUtf8(BoxText(text)).c_str(), WideFromUtf8(title).c_str(),
              MB_OK | icon);
}

}  // namespace

void ShowToUser(const std::string& text, const std::string& title) {
  Show(STD_OUTPUT_HANDLE, text, title, MB_ICONINFORMATION);
}

void ShowErrorToUser(const std::string& text, const std::string& title) {
  Show(STD_ERROR_HANDLE, text, title, MB_ICONERROR);
}

std::string ShownSettingsText(const std::string& text) { return Utf8FromWide(WideFromAnsi(text)); }

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
  // argv holds the command line in the ANSI code page, where a character
  // it cannot spell is lost; the UTF-16 command line keeps it. Where the
  // two are not split alike, argv stands, converted.
  std::vector<std::string> arguments;
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide != nullptr && count == argc) {
    for (int at = 1; at < count; ++at) arguments.push_back(Utf8FromWide(wide[at]));
  } else {
    for (int at = 1; at < argc; ++at) arguments.push_back(ShownSettingsText(argv[at]));
  }
  LocalFree(wide);
  return arguments;
}
