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
#include <vector>

#include "app/e2e/launcher_start_win32.h"

namespace {

std::string WindowText(HWND window) {
  char buffer[512];
  int length = GetWindowTextA(window, buffer, sizeof buffer);
  return std::string(buffer, length > 0 ? length : 0);
}

class LauncherStart : public LauncherUnderWine {
 protected:
  void SetUp() override {
    LauncherUnderWine::SetUp();
    ASSERT_TRUE(CopyFileA(LaunchRecorderPath().c_str(), recorder_.c_str(), FALSE));
  }

  /// Waits for the closing message, checks it and answers it with OK.
  void CheckAndAnswerClosingMessage() {
    HWND box = ClosingMessage();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(WindowText(GetDlgItem(box, 0xFFFF)),
              "You must now restart Quillfen Tolvane program loader.  This will start tommorow");
    EXPECT_EQ(GetWindow(box, GW_OWNER), AppWindow());
    PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  }

  /// Whether the launcher has brought the Loading window up in front of the
  /// New User window, to its end: the foreground and its thread's active
  /// window, with the keyboard focus and above the New User window. The
  /// foreground alone comes a moment before the rest, while the focus is
  /// still in the New User window.
  bool LoadingInFront(HWND loading, HWND new_user) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    if (GetForegroundWindow() != loading || !GetGUIThreadInfo(process_.dwThreadId, &info) ||
        info.hwndActive != loading || info.hwndFocus == nullptr ||
        GetAncestor(info.hwndFocus, GA_ROOT) != loading) {
      return false;
    }
    for (HWND below = GetWindow(loading, GW_HWNDNEXT); below != nullptr;
         below = GetWindow(below, GW_HWNDNEXT)) {
      if (below == new_user) return true;
    }
    return false;
  }

  /// The visible top-level windows from the top down, by caption, those of
  /// another process marked.
  std::string ZOrder() {
    std::string order;
    for (HWND window = GetTopWindow(nullptr); window; window = GetWindow(window, GW_HWNDNEXT)) {
      if (!IsWindowVisible(window)) continue;
      DWORD process = 0;
      GetWindowThreadProcessId(window, &process);
      order += "\"" + WindowText(window) + "\"" +
               (process == process_.dwProcessId ? "" : " (another process)") + "; ";
    }
    return "windows from the top: " + order;
  }

  std::string Recorded() { return TempDir::ReadFile(folder_.File("launched.txt")); }

  std::string recorder_ = folder_.File("launch_recorder.exe");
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
  EXPECT_TRUE(WaitUntil([&] { return LoadingInFront(loading, new_user); })) << ZOrder();

  ClickOk(new_user);
  CheckAndAnswerClosingMessage();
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

TEST_F(LauncherStart, AStartAfterACancelledFirstStartThatDayKeepsTheNewUserWindowForUse) {
  Start();
  HWND cancelled = NewUserWindow();
  ASSERT_NE(cancelled, nullptr);
  ClickCancel(cancelled);
  ASSERT_EQ(ExitCode(), DWORD{0});
  CloseHandle(process_.hProcess);
  CloseHandle(process_.hThread);
  process_ = {};
  std::string tomorrow = Setting("Next", "Date");
  ASSERT_NE(tomorrow, "<missing>");

  Start();
  HWND new_user = NewUserWindow();
  ASSERT_NE(new_user, nullptr);
  ASSERT_NE(LoadingWindow(), nullptr);
  ClickOk(new_user);
  AnswerClosingMessage();
  EXPECT_EQ(ExitCode(), DWORD{0});
  EXPECT_EQ(Setting("First", "First"), "No");
  EXPECT_EQ(Setting("Programs", "Total"), "4");
  EXPECT_EQ(Setting("Programs", "0"), "Program 1");
  EXPECT_EQ(Setting("Next", "Date"), tomorrow) << "the repeat start wrote tomorrow again";
}

// The first start by keyboard alone: the Loading window is active, and a
// key stroke brings the focus to Edit1 of the New User window.
struct KeyboardPath {
  const char* name;
  std::vector<WORD> chord;  // pressed in order, released in reverse
};

class FirstStartByKeyboard : public LauncherStart,
                             public ::testing::WithParamInterface<KeyboardPath> {
 protected:
  void Press(const std::vector<WORD>& chord) {
    std::vector<INPUT> inputs;
    for (WORD key : chord) inputs.push_back(Key(key, 0));
    for (auto key = chord.rbegin(); key != chord.rend(); ++key) {
      inputs.push_back(Key(*key, KEYEVENTF_KEYUP));
    }
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
  }
  /// The window that has the keyboard focus in the launcher's thread.
  HWND LauncherFocus() {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    if (!GetGUIThreadInfo(process_.dwThreadId, &info)) return nullptr;
    return info.hwndFocus;
  }

 private:
  static INPUT Key(WORD key, DWORD flags) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.dwFlags = flags;
    return input;
  }
};

TEST_P(FirstStartByKeyboard, BringsTheFocusToEdit1) {
  Start();
  HWND new_user = NewUserWindow();
  HWND loading = LoadingWindow();
  ASSERT_NE(new_user, nullptr);
  ASSERT_NE(loading, nullptr);
  ASSERT_TRUE(WaitUntil([&] { return LoadingInFront(loading, new_user); })) << ZOrder();
  HWND edit1 = ChildWindowFromPoint(new_user, POINT{20, 40});
  ASSERT_NE(edit1, new_user);

  Press(GetParam().chord);
  EXPECT_TRUE(WaitUntil([&] { return LauncherFocus() == edit1; }))
      << "focus on " << LauncherFocus() << ", foreground " << GetForegroundWindow() << "; "
      << ZOrder();
  EXPECT_EQ(GetForegroundWindow(), new_user);

  // Typing replaces "Program 1", and Enter confirms.
  Press({'X'});
  Press({VK_RETURN});
  AnswerClosingMessage();
  EXPECT_EQ(ExitCode(), DWORD{0});
  EXPECT_EQ(Setting("Programs", "0"), "x");
}

INSTANTIATE_TEST_SUITE_P(Keys, FirstStartByKeyboard,
                         ::testing::Values(KeyboardPath{"AltTab", {VK_MENU, VK_TAB}},
                                           KeyboardPath{"AltF4OnLoading", {VK_MENU, VK_F4}}),
                         [](const ::testing::TestParamInfo<KeyboardPath>& info) {
                           return info.param.name;
                         });

TEST_F(LauncherStart, StartedMinimizedTheFirstStartWaitsOnItsTaskbarEntryWhoseCloseEndsIt) {
  Start("", STARTF_USESHOWWINDOW, SW_SHOWMINNOACTIVE);
  HWND application = nullptr;
  HWND new_user = nullptr;
  // Minimised, with the windows off the screen.
  EXPECT_TRUE(WaitUntil([&] {
    application = AppWindow();
    new_user = LauncherWindow(FormWindow::kClassName, "New User");
    return application != nullptr && new_user != nullptr && IsIconic(application) &&
           !IsWindowVisible(new_user);
  }));
  ASSERT_NE(application, nullptr);

  PostMessageA(application, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_TRUE(Ended());
}

TEST_F(LauncherStart, StartedMaximizedTheMainWindowIsMaximized) {
  // On a first start the main window is the New User window.
  Start("", STARTF_USESHOWWINDOW, SW_SHOWMAXIMIZED);
  HWND new_user = NewUserWindow();
  ASSERT_NE(new_user, nullptr);
  ASSERT_TRUE(WaitUntil([&] { return IsZoomed(new_user) != FALSE; }));
  EXPECT_FALSE(IsZoomed(LoadingWindow()));

  PostMessageA(new_user, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_TRUE(Ended());
  EXPECT_EQ(Setting("First", "First"), "<missing>");
}

}  // namespace
