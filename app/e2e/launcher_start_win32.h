#pragma once
// The Windows end-to-end tests' harness: the built launcher copied into a
// folder of its own, its settings file beside it, started under wine as
// from the desktop or a shortcut, and played from outside its process: its
// windows found, buttons clicked, the closing message answered.

#include <gtest/gtest.h>
#include <windows.h>

#include <optional>
#include <string>

#include "app/e2e/built_programs.h"
#include "app/e2e/launcher_exit.h"
#include "app/e2e/wait_until_win32.h"
#include "base/wide_text_win32.h"
#include "settings/testing/profile_file_win32.h"
#include "settings/testing/temp_dir.h"
#include "toolkit/win32/application_window.h"
#include "toolkit/win32/form_window.h"

class LauncherUnderWine : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(CopyFileA(LoaderExecutablePath().c_str(), loader_.c_str(), FALSE));
  }
  void TearDown() override { End(); }

  /// Ends the last start if it still runs, and lets go of it once it has
  /// ended: a process ended from outside ends on its own time, and its
  /// windows live until then.
  void End() {
    if (process_.hProcess == nullptr) return;
    if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) {
      TerminateProcess(process_.hProcess, 99);
      WaitForSingleObject(process_.hProcess, kPatience);
    }
    CloseHandle(process_.hProcess);
    CloseHandle(process_.hThread);
    process_ = {};
  }

  void WriteSetting(const char* section, const char* key, const std::string& value) {
    ASSERT_TRUE(WriteProfileValue(settings_, section, key, value));
  }
  std::string Setting(const char* section, const char* key) {
    return ProfileValue(settings_, section, key);
  }

  /// Starts the launcher in its folder with `arguments` (UTF-8), as Explorer
  /// or a shortcut would. `flags` (STARTF_*) and `show_command` go into its
  /// STARTUPINFO: STARTF_USESHOWWINDOW with a show command; with
  /// STARTF_USESTDHANDLES, no standard handles at all.
  void Start(const std::string& arguments = "", DWORD flags = 0, WORD show_command = 0) {
    End();
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = flags;
    startup.wShowWindow = show_command;
    // The folder's paths are in the ANSI code page, as the C library has them.
    const std::wstring loader = WideFromAnsi(loader_);
    std::wstring command_line = L"\"" + loader + L"\"";
    if (!arguments.empty()) command_line += L" " + WideFromUtf8(arguments);
    ASSERT_TRUE(CreateProcessW(loader.c_str(), command_line.data(), nullptr, nullptr, FALSE, 0,
                               nullptr, WideFromAnsi(folder_.path().string()).c_str(), &startup,
                               &process_));
  }

  /// The launcher's exit code once it has ended by itself.
  std::optional<DWORD> ExitCode() {
    if (WaitForSingleObject(process_.hProcess, kPatience) != WAIT_OBJECT_0) return std::nullopt;
    DWORD code = 0;
    GetExitCodeProcess(process_.hProcess, &code);
    return code;
  }
  /// Whether the launcher ended by itself with `expected`; if not, says
  /// why. Started as from the desktop, it has no standard error.
  ::testing::AssertionResult Ended(DWORD expected = 0) {
    return LauncherEndedWith(expected, ExitCode(), std::nullopt, settings_);
  }

  /// The top-level window of that class and caption of the last start,
  /// nullptr while it has none: never one of another process of the desktop,
  /// such as an earlier start still ending.
  HWND LauncherWindow(const char* class_name, const char* caption) {
    WindowSearch search{process_.dwProcessId, class_name, caption};
    EnumWindows(&LauncherUnderWine::Matches, reinterpret_cast<LPARAM>(&search));
    return search.found;
  }

  /// The launcher's window of that caption once it is on screen.
  HWND VisibleWindow(const char* caption) {
    HWND found = nullptr;
    WaitUntil([&] {
      found = LauncherWindow(FormWindow::kClassName, caption);
      return found != nullptr && IsWindowVisible(found);
    });
    return found;
  }
  HWND NewUserWindow() { return VisibleWindow("New User"); }
  HWND LoadingWindow() { return VisibleWindow("Loading"); }
  HWND AppWindow() { return LauncherWindow(ApplicationWindow::kClassName, "Tolvane Loader"); }

  /// The control of the New User window at client point (x, y).
  HWND Control(HWND new_user, int x, int y) { return ChildWindowFromPoint(new_user, POINT{x, y}); }
  void Click(HWND window, int x, int y) {
    HWND button = Control(window, x, y);
    ASSERT_NE(button, window);
    PostMessageA(button, BM_CLICK, 0, 0);
  }
  void ClickOk(HWND new_user) { Click(new_user, 10, 186); }
  void ClickCancel(HWND new_user) { Click(new_user, 178, 186); }

  /// The closing message once it shows; nullptr when it never comes.
  HWND ClosingMessage() {
    HWND box = nullptr;
    WaitUntil([&] { return (box = LauncherWindow("#32770", "Tolvane loader")) != nullptr; });
    return box;
  }
  /// Waits for the closing message and answers it with OK.
  void AnswerClosingMessage() {
    HWND box = ClosingMessage();
    ASSERT_NE(box, nullptr);
    PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  }

  struct WindowSearch {
    DWORD process;
    const char* class_name;
    const char* caption;
    HWND found = nullptr;
  };
  static BOOL CALLBACK Matches(HWND window, LPARAM argument) {
    auto& search = *reinterpret_cast<WindowSearch*>(argument);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    char name[256], text[256];
    if (process != search.process || !GetClassNameA(window, name, sizeof name)) return TRUE;
    GetWindowTextA(window, text, sizeof text);
    if (lstrcmpA(name, search.class_name) != 0 || lstrcmpA(text, search.caption) != 0) return TRUE;
    search.found = window;
    return FALSE;
  }

  TempDir folder_;
  std::string loader_ = folder_.File("tolvane-loader.exe");
  std::string settings_ = folder_.File("tolvane-loader.ini");
  PROCESS_INFORMATION process_{};
};
