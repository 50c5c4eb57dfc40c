#pragma once
// A message box of the launcher, as the Windows end-to-end tests find and
// read it from their own process.

#include <windows.h>

#include <string>
#include <string_view>

#include "app/e2e/wait_until_win32.h"
#include "base/wide_text_win32.h"

/// The message box captioned `title` once it is there; null when none came.
inline HWND WaitForMessageBox(const char* title) {
  HWND box = nullptr;
  WaitUntil([&] { return (box = FindWindowA("#32770", title)) != nullptr; });
  return box;
}

/// A box's text, asked for in UTF-16 (WM_GETTEXT is carried across the
/// processes), as UTF-8.
inline std::string MessageBoxText(HWND box) {
  wchar_t buffer[2048];
  DWORD_PTR length = 0;
  if (!SendMessageTimeoutW(GetDlgItem(box, 0xFFFF), WM_GETTEXT, 2048,
                           reinterpret_cast<LPARAM>(buffer), SMTO_ABORTIFHUNG, kPatience,
                           &length)) {
    return "<no answer>";
  }
  return Utf8FromWide(std::wstring_view(buffer, length));
}

/// Answers the box with OK.
inline void PressOk(HWND box) { PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0); }
