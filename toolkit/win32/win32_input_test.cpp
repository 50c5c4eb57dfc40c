// The Win32 back end's translation, in this process: native messages go
// in through the real windows, controls and message loop, and the neutral
// calls that come out are written down by logging events in place of the
// core. Focus causes, focus leaving, activation, close and minimise
// requests, and keys with the characters they type.

#include "toolkit/win32/win32_input.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/testing/event_log.h"
#include "toolkit/testing/input_scene.h"
#include "toolkit/win32/form_window.h"
#include "toolkit/win32/testing/win32_test_support.h"

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// Two windows: frmOther on screen first, then frmTest in front of it, the
// active window, with the focus on First.
class Win32Input : public InputScene {
 protected:
  Backend& SceneBackend() override { return backend_; }
  bool SizeIsClient() const override { return false; }
  // The turns run first, so that activation messages still in the queue are handled before the
  // question is asked.
  bool BecomesActive(WindowPeer& window) override {
    RunWaitingTurns(backend_);
    return GetActiveWindow() == FormWindow::HandleOf(window);
  }
  bool FirstHasTheFocus() override {
    RunWaitingTurns(backend_);
    return GetFocus() == First();
  }

  HWND Window() const { return FormWindow::HandleOf(*window_); }
  HWND Other() const { return FormWindow::HandleOf(*other_); }
  // The controls are found by position, so these points must stay inside the boxes the scene lays
  // out; a point that misses them gives nullptr.
  HWND First() const { return ChildAt(Window(), 10, 10); }
  HWND Second() const { return ChildAt(Window(), 10, 40); }
  HWND Button() const { return ChildAt(Window(), 10, 70); }

  /// A left click as the mouse makes it, handled at once.
  static void Click(HWND control) {
    // Sent straight to the control, past the queue and RunTurn, so the click has been dealt with
    // when this returns. The point (4, 4) counts from the control's own corner.
    SendMessageA(control, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
    SendMessageA(control, WM_LBUTTONUP, 0, MAKELPARAM(4, 4));
  }

  Win32Backend backend_{GetModuleHandleA(nullptr)};
};

// ---------------------------------------------------------------- focus

TEST_F(Win32Input, EachWayTheFocusMovesIsReportedWithItsCause) {
  // Each row lists the whole log, in order, that one move leaves behind, so Open must end with
  // log_ empty and the focus on First. A bare SetFocus, which gives no cause, counts as keyboard,
  // while the same move through second_ counts as program.
  const struct {
    const char* way;
    std::function<void()> move;
    std::vector<std::string> reported;
  } cases[] = {
      {"a click into another edit box",
       [this] { Click(Second()); },
       {"First FocusLeft in the window", "Second FocusEntered mouse"}},
      {"a click on a button",
       [this] { Click(Button()); },
       {"First FocusLeft in the window", "Button FocusEntered mouse", "Button Clicked"}},
      {"a click into the control that has the focus", [this] { Click(First()); }, {}},
      {"the core's SetFocus",
       [this] { second_->SetFocus(); },
       {"First FocusLeft in the window", "Second FocusEntered program"}},
      {"the system's own focus move",
       [this] { SetFocus(Second()); },
       {"First FocusLeft in the window", "Second FocusEntered keyboard"}},
      {"another window activated",
       [this] { SetActiveWindow(Other()); },
       {"First FocusLeft to another window", "frmOther Activated"}},
  };
  for (const auto& c : cases) {
    Open();
    c.move();
    RunWaitingTurns(backend_);
    EXPECT_THAT(log_, ElementsAreArray(c.reported)) << c.way;
  }
}

TEST_F(Win32Input, TheFocusComesBackWithTheWindowAsAReactivation) {
  // Leaving writes lines of its own (First left, frmOther activated), which the clear drops, so
  // the check below covers the return alone.
  SetActiveWindow(Other());
  RunWaitingTurns(backend_);
  log_.clear();

  SetActiveWindow(Window());
  RunWaitingTurns(backend_);
  EXPECT_THAT(log_, ElementsAre("First FocusEntered activation", "frmTest Activated"));
  EXPECT_EQ(GetFocus(), First());
}

TEST_F(Win32Input, AMessageBoxTakesTheFocusAwayAndGivesItBackAsAReactivation) {
  // ShowMessageBox returns only once the box is closed, so the answerer has to be in place before
  // the call; without it the test would wait for somebody to press OK.
  MessageBoxAnswerer answerer;
  backend_.ShowMessageBox(
      {"Text", "Caption", BoxButtons::kOk, BoxIcon::kStop, BoxOwner::kApplicationWindow});
  // No turns are run before this check: the three reports come before ShowMessageBox returns.
  EXPECT_THAT(log_, ElementsAre("First FocusLeft to another window",
                                "First FocusEntered activation", "frmTest Activated"));
  EXPECT_EQ(GetFocus(), First());
}

TEST_F(Win32Input, TheCoresFocusInAnInactiveWindowWaitsForItsActivation) {
  SetActiveWindow(Other());
  RunWaitingTurns(backend_);
  log_.clear();

  // First had the focus when the window was left and would get it back as an activation. This call
  // puts Second in its place, and the cause, program, is kept until the window is activated.
  second_->SetFocus();
  EXPECT_THAT(log_, IsEmpty()) << "the inactive window is not activated";
  SetActiveWindow(Window());
  RunWaitingTurns(backend_);
  EXPECT_THAT(log_, ElementsAre("Second FocusEntered program", "frmTest Activated"));
}

// ---------------------------------------------------------------- window requests

TEST_F(Win32Input, WindowCommandsAreReportedAsTheUsersRequestsOnly) {
  // Both minimise rows end with an iconic window, but just the one given as a system command
  // counts as a request. The core's own SetWindowState must not come back to it as a wish of the
  // user.
  const struct {
    const char* command;
    std::function<void()> give;
    std::vector<std::string> reported;
    bool iconic_after;
  } cases[] = {
      {"the close box",
       [this] { PostMessageA(Window(), WM_SYSCOMMAND, SC_CLOSE, 0); },
       {"frmTest CloseRequested"},
       false},
      {"Alt+F4",
       [this] {
         // KF_ALTDOWN is 0x2000, so shifted by 16 it is bit 29, the Alt bit of the key data. In
         // the release, 3u << 30 sets bits 30 and 31: the key was down and is going up. The
         // system's default handling turns the press into SC_CLOSE.
         PostMessageA(Window(), WM_SYSKEYDOWN, VK_F4, 1 | (KF_ALTDOWN << 16));
         PostMessageA(Window(), WM_SYSKEYUP, VK_F4, 1 | (KF_ALTDOWN << 16) | (3u << 30));
       },
       {"frmTest CloseRequested"},
       false},
      // The core does nothing here, so the system's own minimising stands.
      {"the minimise box",
       [this] { PostMessageA(Window(), WM_SYSCOMMAND, SC_MINIMIZE, 0); },
       {"frmTest MinimizeRequested"},
       true},
      {"the core's minimise",
       [this] { window_->SetWindowState(WindowState::kMinimized); },
       {},
       true},
      {"the maximise box",
       [this] { PostMessageA(Window(), WM_SYSCOMMAND, SC_MAXIMIZE, 0); },
       {},
       false},
  };
  for (const auto& c : cases) {
    Open();
    c.give();
    RunWaitingTurns(backend_);
    EXPECT_THAT(Requests(), ElementsAreArray(c.reported)) << c.command;
    EXPECT_EQ(IsIconic(Window()) != FALSE, c.iconic_after) << c.command;
    // A row may leave the window iconic or maximised, so it goes back to normal before the next
    // Open.
    window_->SetWindowState(WindowState::kNormal);
  }
}

TEST_F(Win32Input, MinimisingTheApplicationReportsNoWindowsMinimiseRequest) {
  backend_.MinimizeApplication();
  RunWaitingTurns(backend_);
  EXPECT_THAT(Requests(), IsEmpty());
  // IsWindowVisible is also true for a minimised window, so these checks show that both windows
  // are hidden, not made iconic one by one.
  EXPECT_FALSE(IsWindowVisible(Window()));
  EXPECT_FALSE(IsWindowVisible(Other()));
}

// ---------------------------------------------------------------- keys

TEST_F(Win32Input, KeysGoToTheCoreFirstAndTypeOnlyWhatItLeaves) {
  // For a key the core takes, HandleDialogKey returns true and RunTurn skips TranslateMessage, so
  // no character follows. A key it leaves is translated: 'A' with Shift up queues the character
  // 'a', which is reported as CharTyped and, unless rejected, changes the text. Enter left to the
  // control types 0x0d, which adds nothing to the text.
  const struct {
    const char* key;
    UINT virtual_key;
    int held;  // a modifier held, 0 for none
    Answer answer;
    std::vector<std::string> reported;
    std::string text_after;
  } cases[] = {
      {"Tab", VK_TAB, 0, kTakes, {"First KeyDown Tab"}, ""},
      {"Shift+Tab", VK_TAB, VK_SHIFT, kTakes, {"First KeyDown Tab shift"}, ""},
      {"Enter", VK_RETURN, 0, kTakes, {"First KeyDown Enter"}, ""},
      {"Ctrl+Enter", VK_RETURN, VK_CONTROL, kTakes, {"First KeyDown Enter ctrl"}, ""},
      {"Alt+Enter", VK_RETURN, VK_MENU, kTakes, {"First KeyDown Enter alt"}, ""},
      {"Esc", VK_ESCAPE, 0, kTakes, {"First KeyDown Esc"}, ""},
      {"Space", VK_SPACE, 0, kTakes, {"First KeyDown Space"}, ""},
      {"Up", VK_UP, 0, kTakes, {"First KeyDown Up"}, ""},
      {"Down", VK_DOWN, 0, kTakes, {"First KeyDown Down"}, ""},
      {"a letter the core leaves",
       'A',
       0,
       kLeaves,
       {"First KeyDown Other", "First CharTyped a", "First TextChanged"},
       "a"},
      {"a letter the core takes", 'A', 0, kTakes, {"First KeyDown Other"}, ""},
      {"a letter whose character is rejected",
       'A',
       0,
       kRejectsCharacter,
       {"First KeyDown Other", "First CharTyped a"},
       ""},
      {"Enter the core leaves",
       VK_RETURN,
       0,
       kLeaves,
       {"First KeyDown Enter", "First CharTyped \\x0d"},
       ""},
  };
  for (const auto& c : cases) {
    Open();
    AnswerKeysOfFirst(c.answer);
    {
      // The modifier has to last while the turns run, because modifiers are read when a key is
      // handled, not when it is posted. The block ends its hold before the checks and the next
      // row. Letting Shift go for plain keys keeps 'a' from arriving as 'A'.
      HeldKey modifier(c.held != 0 ? c.held : VK_SHIFT, c.held != 0);  // none: Shift let go
      if (c.held == VK_MENU) {
        // Alt reaches a window as a system key with the Alt bit set.
        PostMessageA(First(), WM_SYSKEYDOWN, c.virtual_key, 1 | (KF_ALTDOWN << 16));
      } else {
        PostKey(First(), c.virtual_key);
      }
      RunWaitingTurns(backend_);
    }
    EXPECT_THAT(log_, ElementsAreArray(c.reported)) << c.key;
    EXPECT_EQ(first_->Text(), c.text_after) << c.key;
  }
}

// ---------------------------------------------------------------- the translation alone

TEST(Win32InputRules, OtherKeysTheAltBitAndFocusToNoWindow) {
  EXPECT_EQ(NeutralKey(VK_F4), Key::kOther);
  EXPECT_EQ(NeutralKey(VK_LEFT), Key::kOther);
  // With Alt up in the thread's keyboard state, the alt in the result can come only from bit 29 of
  // the key data.
  HeldKey no_alt(VK_MENU, false);
  EXPECT_EQ(NeutralModifiers(1 | (KF_ALTDOWN << 16)), Modifiers{.alt = true})
      << "the key data says Alt was down when the key was";
  EXPECT_TRUE(FocusGoesToOtherWindow(GetDesktopWindow(), nullptr));
}

}  // namespace
