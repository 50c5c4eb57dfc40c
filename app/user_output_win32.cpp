#include <windows.h>

#include "app/user_output.h"

namespace {

bool WriteAll(HANDLE handle, const std::string& text) {
  DWORD written = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
         WriteFile(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
         written == text.size();
}

// A console shows a line break as CR LF.
std::string WithCrLf(const std::string& text) {
  std::string converted;
  for (char c : text) {
    if (c == '\n') converted += '\r';
    converted += c;
  }
  return converted;
}

void Show(DWORD standard_handle, const std::string& text, const std::string& title, UINT icon) {
  // A GUI program gets standard handles only when its starter passed them.
  if (WriteAll(GetStdHandle(standard_handle), text)) return;
  if (AttachConsole(ATTACH_PARENT_PROCESS)) {
    HANDLE console =
        CreateFileA("CONOUT$", GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    bool written = WriteAll(console, WithCrLf(text));
    if (console != INVALID_HANDLE_VALUE) CloseHandle(console);
    FreeConsole();
    if (written) return;
  }
  MessageBoxA(nullptr, text.c_str(), title.c_str(), MB_OK | icon);
}

}  // namespace

void ShowToUser(const std::string& text, const std::string& title) {
  Show(STD_OUTPUT_HANDLE, text, title, MB_ICONINFORMATION);
}

void ShowErrorToUser(const std::string& text, const std::string& title) {
  Show(STD_ERROR_HANDLE, text, title, MB_ICONERROR);
}
