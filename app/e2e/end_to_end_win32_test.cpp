// Whole starts of the built launcher under wine, each in a folder of its
// own with the launcher, its settings file and a recorder program to launch.
// The test plays the user from outside the launcher's process: it finds the
// windows, clicks buttons and answers the closing message. Dates are the
// real ones; the tests write none themselves.

#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <optional>
#include <string>

#include "app/e2e/built_programs.h"
#include "app/e2e/launcher_exit.h"
#include "app/e2e/wait_until_win32.h"
#include "settings/testing/temp_dir.h"
#include "toolkit/win32/application_window.h"
#include "toolkit/win32/form_window.h"

namespace {

std::string WindowText(HWND window) {
  char buffer[512];
  int length = GetWindowTextA(window, buffer, sizeof buffer);
  return std::string(buffer, length > 0 ? length : 0);
}

class LauncherStart : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(CopyFileA(LoaderExecutablePath().c_str(), loader_.c_str(), FALSE));
    ASSERT_TRUE(CopyFileA(LaunchRecorderPath().c_str(), recorder_.c_str(), FALSE));
  }

  void TearDown() override {
    if (process_.hProcess != nullptr) {
      if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) {
        TerminateProcess(process_.hProcess, 99);
      }
      CloseHandle(process_.hProcess);
      CloseHandle(process_.hThread);
    }
  }

  void WriteSetting(const char* section, const char* key, const std::string& value) {
    ASSERT_TRUE(WritePrivateProfileStringA(section, key, value.c_str(), settings_.c_str()));
  }
  std::string Setting(const char* section, const char* key) {
    char buffer[2048];
    DWORD length = GetPrivateProfileStringA(section, key, "<missing>", buffer, sizeof buffer,
                                            settings_.c_str());
    return std::string(buffer, length);
  }

  /// Starts the launcher as Explorer would, with a show command when given.
  void Start(std::optional<WORD> show_command = std::nullopt) {
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    if (show_command) {
      startup.dwFlags = STARTF_USESHOWWINDOW;
      startup.wShowWindow = *show_command;
    }
    std::string command_line = "\"" + loader_ + "\"";
    ASSERT_TRUE(CreateProcessA(loader_.c_str(), command_line.data(), nullptr, nullptr, FALSE, 0,
                               nullptr, folder_.path().string().c_str(), &startup, &process_));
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

  /// The launcher's window of that caption once it is on screen.
  HWND VisibleWindow(const char* caption) {
    HWND found = nullptr;
    WaitUntil([&] {
      found = FindWindowA(FormWindow::kClassName, caption);
      return found != nullptr && IsWindowVisible(found);
    });
    return found;
  }
  HWND NewUserWindow() { return VisibleWindow("New User"); }
  HWND LoadingWindow() { return VisibleWindow("Loading"); }
  HWND AppWindow() { return FindWindowA(ApplicationWindow::kClassName, "Tolvane Loader"); }

  void Click(HWND window, int x, int y) {
    HWND button = ChildWindowFromPoint(window, POINT{x, y});
    ASSERT_NE(button, window);
    PostMessageA(button, BM_CLICK, 0, 0);
  }
  void ClickOk(HWND new_user) { Click(new_user, 10, 186); }
  void ClickCancel(HWND new_user) { Click(new_user, 178, 186); }

  /// Waits for the closing message, checks it and answers it with OK.
  void AnswerClosingMessage() {
    HWND box = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (box = FindWindowA("#32770", "Tolvane loader")); }));
    EXPECT_EQ(WindowText(GetDlgItem(box, 0xFFFF)),
              "You must now restart Quillfen Tolvane program loader.  This will start tommorow");
    EXPECT_EQ(GetWindow(box, GW_OWNER), AppWindow());
    PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  }

  std::string Recorded() { return TempDir::ReadFile(folder_.File("launched.txt")); }

  TempDir folder_;
  std::string loader_ = folder_.File("tolvane-loader.exe");
  std::string recorder_ = folder_.File("launch_recorder.exe");
  std::string settings_ = folder_.File("tolvane-loader.ini");
  PROCESS_INFORMATION process_{};
};

TEST_F(LauncherStart, OrdinaryStartLaunchesTheDueProgramMinimizedAndEndsByItself) {
  WriteSetting("First", "First", "No");
  WriteSetting("Next", "Program", "0");
  WriteSetting("Programs", "Total", "1");
  WriteSetting("Programs", "0", recorder_);
  WriteSetting("Programs", "1", "never started today");

  Start();
  EXPECT_TRUE(Ended());

  // The recorder runs on by itself; its record comes when it has started.
  ASSERT_TRUE(WaitUntil([&] { return !Recorded().empty(); }));
  EXPECT_EQ(Recorded().substr(0, 2), std::to_string(SW_SHOWMINIMIZED) + " ");
  EXPECT_EQ(Setting("today", "program"), recorder_);
  EXPECT_EQ(Setting("Next", "Program"), "1");
  EXPECT_NE(Setting("Next", "Date"), "<missing>");
}

TEST_F(LauncherStart, FirstStartShowsTheNewUserWindowAndOkWritesTheSettings) {
  Start();
  HWND new_user = NewUserWindow();
  ASSERT_NE(new_user, nullptr);
  HWND loading = LoadingWindow();
  ASSERT_NE(loading, nullptr);
  ASSERT_NE(AppWindow(), nullptr);
  EXPECT_EQ(GetWindow(new_user, GW_OWNER), AppWindow());
  EXPECT_EQ(GetWindow(loading, GW_OWNER), AppWindow());
  EXPECT_EQ(Setting("First", "First"), "<missing>");
  EXPECT_NE(Setting("Next", "Date"), "<missing>");  // tomorrow, set before the window opened
  // The Loading window came on screen last, in front of the New User window.
  EXPECT_TRUE(WaitUntil([&] { return GetForegroundWindow() == loading; }));
  bool new_user_behind = false;
  for (HWND below = GetWindow(loading, GW_HWNDNEXT); below != nullptr;
       below = GetWindow(below, GW_HWNDNEXT)) {
    new_user_behind = new_user_behind || below == new_user;
  }
  EXPECT_TRUE(new_user_behind);

  ClickOk(new_user);
  AnswerClosingMessage();
  EXPECT_TRUE(Ended());

  EXPECT_EQ(Setting("First", "First"), "No");
  EXPECT_EQ(Setting("Next", "Program"), "0");
  EXPECT_EQ(Setting("Programs", "Total"), "4");
  for (int slot = 0; slot < 5; ++slot) {
    EXPECT_EQ(Setting("Programs", std::to_string(slot).c_str()),
              "Program " + std::to_string(slot + 1));
  }
  EXPECT_EQ(Recorded(), "");  // no program on the day of the first start
}

TEST_F(LauncherStart, ClosingTheLoadingWindowDuringSetupOnlyHidesItAndCancelEnds) {
  Start();
  HWND new_user = NewUserWindow();
  HWND loading = LoadingWindow();
  ASSERT_NE(new_user, nullptr);
  ASSERT_NE(loading, nullptr);

  PostMessageA(loading, WM_SYSCOMMAND, SC_CLOSE, 0);
  ASSERT_TRUE(WaitUntil([&] { return !IsWindowVisible(loading); }));
  EXPECT_TRUE(IsWindowVisible(new_user));
  EXPECT_EQ(WaitForSingleObject(process_.hProcess, 0), static_cast<DWORD>(WAIT_TIMEOUT));

  ClickCancel(new_user);
  EXPECT_TRUE(Ended());
  EXPECT_EQ(Setting("First", "First"), "<missing>");
}

TEST_F(LauncherStart, StartedMinimizedTheFirstStartWaitsOnItsTaskbarEntryWhoseCloseEndsIt) {
  Start(SW_SHOWMINNOACTIVE);
  HWND application = nullptr;
  HWND new_user = nullptr;
  // Minimised, with the windows off the screen.
  EXPECT_TRUE(WaitUntil([&] {
    application = AppWindow();
    new_user = FindWindowA(FormWindow::kClassName, "New User");
    return application != nullptr && new_user != nullptr && IsIconic(application) &&
           !IsWindowVisible(new_user);
  }));
  ASSERT_NE(application, nullptr);

  PostMessageA(application, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_TRUE(Ended());
}

TEST_F(LauncherStart, StartedMaximizedTheMainWindowIsMaximized) {
  // On a first start the main window is the New User window.
  Start(SW_SHOWMAXIMIZED);
  HWND new_user = NewUserWindow();
  ASSERT_NE(new_user, nullptr);
  ASSERT_TRUE(WaitUntil([&] { return IsZoomed(new_user) != FALSE; }));
  EXPECT_FALSE(IsZoomed(LoadingWindow()));

  PostMessageA(new_user, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_TRUE(Ended());
  EXPECT_EQ(Setting("First", "First"), "<missing>");
}

}  // namespace
