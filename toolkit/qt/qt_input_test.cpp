// The Qt back end's translation: Qt's event values mapped alone, then real
// windows and controls on the offscreen platform fed native events, with
// logging events in place of the core. Focus causes, focus leaving,
// activation, close and minimise requests, and keys with the characters
// they type.

#include "toolkit/qt/qt_input.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/qt/qt_backend.h"
#include "toolkit/testing/event_log.h"
#include "toolkit/testing/input_scene.h"

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// ---------------------------------------------------------------- Qt's values alone

TEST(QtInputRules, KeysAndModifiers) {
  // Backtab means Shift+Tab by itself, so its row without ShiftModifier still expects shift. The
  // keypad's Enter expects empty modifiers, because KeypadModifier has no neutral counterpart.
  // Keys the toolkit has no name for, such as A and Left, come out as kOther.
  const struct {
    Qt::Key key;
    Qt::KeyboardModifiers held;
    Key neutral;
    Modifiers modifiers;
  } cases[] = {
      {Qt::Key_Tab, Qt::NoModifier, Key::kTab, {}},
      {Qt::Key_Backtab, Qt::ShiftModifier, Key::kTab, {.shift = true}},
      {Qt::Key_Backtab, Qt::NoModifier, Key::kTab, {.shift = true}},  // Shift+Tab as some report it
      {Qt::Key_Return, Qt::ControlModifier, Key::kEnter, {.ctrl = true}},
      {Qt::Key_Enter, Qt::KeypadModifier, Key::kEnter, {}},  // the keypad's Enter
      {Qt::Key_Escape, Qt::AltModifier, Key::kEscape, {.alt = true}},
      {Qt::Key_Space, Qt::NoModifier, Key::kSpace, {}},
      {Qt::Key_Up, Qt::NoModifier, Key::kUp, {}},
      {Qt::Key_Down,
       Qt::ShiftModifier | Qt::ControlModifier,
       Key::kDown,
       {.shift = true, .ctrl = true}},
      {Qt::Key_A, Qt::NoModifier, Key::kOther, {}},
      {Qt::Key_Left, Qt::NoModifier, Key::kOther, {}},
  };
  for (const auto& c : cases) {
    QKeyEvent event(QEvent::KeyPress, c.key, c.held);
    EXPECT_EQ(NeutralKey(event), c.neutral) << c.key;
    EXPECT_EQ(NeutralModifiers(event), c.modifiers) << c.key;
  }
}

TEST(QtInputRules, FocusReasons) {
  // A reason is read in two ways: as the cause when focus arrives, and as the destination when it
  // leaves. ActiveWindowFocusReason thus means kWindowActivation on arrival and another window on
  // departure. OtherFocusReason has to stay kProgram, because the controls' SetFocus passes that
  // reason.
  const struct {
    Qt::FocusReason reason;
    FocusCause entered_by;
    bool leaves_for_other_window;
  } cases[] = {
      {Qt::MouseFocusReason, FocusCause::kMouse, false},
      {Qt::TabFocusReason, FocusCause::kKeyboard, false},
      {Qt::BacktabFocusReason, FocusCause::kKeyboard, false},
      {Qt::ShortcutFocusReason, FocusCause::kKeyboard, false},
      // Another window became active, or this one again.
      {Qt::ActiveWindowFocusReason, FocusCause::kWindowActivation, true},
      {Qt::PopupFocusReason, FocusCause::kWindowActivation, true},
      {Qt::OtherFocusReason, FocusCause::kProgram, false},  // ControlPeer::SetFocus
      {Qt::MenuBarFocusReason, FocusCause::kProgram, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NeutralFocusCause(c.reason), c.entered_by) << c.reason;
    EXPECT_EQ(FocusGoesToOtherWindow(c.reason), c.leaves_for_other_window) << c.reason;
  }
}

TEST(QtInputRules, OnlyBecomingMinimisedIsAMinimizeRequest) {
  // What counts is the minimised flag going from clear to set, whatever the other flags do:
  // Maximized to Maximized | Minimized is a request, Minimized to Minimized | Maximized is not.
  // QtWindow::changeEvent also calls the rule with its arguments swapped to detect a restore, so a
  // change here affects both.
  const struct {
    Qt::WindowStates before;
    Qt::WindowStates after;
    bool request;
  } cases[] = {
      {Qt::WindowNoState, Qt::WindowMinimized, true},
      {Qt::WindowMaximized, Qt::WindowMaximized | Qt::WindowMinimized, true},
      {Qt::WindowActive, Qt::WindowMinimized, true},
      {Qt::WindowMinimized, Qt::WindowNoState, false},  // restored
      {Qt::WindowMinimized, Qt::WindowMinimized | Qt::WindowMaximized, false},
      {Qt::WindowNoState, Qt::WindowMaximized, false},
      {Qt::WindowNoState, Qt::WindowFullScreen, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsMinimizeRequest(c.before, c.after), c.request)
        << c.before.toInt() << " to " << c.after.toInt();
  }
}

// ---------------------------------------------------------------- real widgets

// Two windows: frmOther on screen first, then frmTest in front of it, the
// active window, with the focus on First.
class QtInput : public InputScene {
 protected:
  Backend& SceneBackend() override { return backend_; }
  bool SizeIsClient() const override { return true; }
  // WindowPeer and QWidget are separate bases of QtWindow, so crossing from one to the other takes
  // a dynamic_cast. The wait runs the event loop until the window is active, and returns false if
  // the time runs out first.
  bool BecomesActive(WindowPeer& window) override {
    return QTest::qWaitForWindowActive(dynamic_cast<QWidget*>(&window));
  }
  bool FirstHasTheFocus() override {
    // Focus changes that follow an activation may still be queued; without this the check could
    // read the old focus widget.
    QApplication::processEvents();
    return QApplication::focusWidget() == First();
  }

  // These look the widget up on each call because the case tables are built before Open() runs,
  // and their lambdas need the widgets of the scene open at that moment. Peer and widget are one
  // object, so the pointer is borrowed and must not be deleted.
  QWidget* Window() const { return dynamic_cast<QWidget*>(window_.get()); }
  QWidget* Other() const { return dynamic_cast<QWidget*>(other_.get()); }
  QLineEdit* First() const { return dynamic_cast<QLineEdit*>(first_.get()); }
  QLineEdit* Second() const { return dynamic_cast<QLineEdit*>(second_.get()); }
  QPushButton* Button() const { return dynamic_cast<QPushButton*>(button_.get()); }

  QtBackend backend_;
};

// ---------------------------------------------------------------- focus

TEST_F(QtInput, EachWayTheFocusMovesIsReportedWithItsCause) {
  // The order within a list matters: the old control reports FocusLeft before the new one reports
  // FocusEntered, and a button's Clicked comes last because focus moves on the press and the click
  // follows on the release.
  const struct {
    const char* way;
    std::function<void()> move;
    std::vector<std::string> reported;
  } cases[] = {
      {"a click into another edit box",
       [this] { QTest::mouseClick(Second(), Qt::LeftButton, {}, QPoint(4, 4)); },
       {"First FocusLeft in the window", "Second FocusEntered mouse"}},
      {"a click on a button",
       [this] { QTest::mouseClick(Button(), Qt::LeftButton); },
       {"First FocusLeft in the window", "Button FocusEntered mouse", "Button Clicked"}},
      {"a click into the control that has the focus",
       [this] { QTest::mouseClick(First(), Qt::LeftButton, {}, QPoint(4, 4)); },
       {}},
      {"the core's SetFocus",
       [this] { second_->SetFocus(); },
       {"First FocusLeft in the window", "Second FocusEntered program"}},
      {"Qt's own Tab navigation, a key the core leaves",
       [this] { QTest::keyClick(First(), Qt::Key_Tab); },
       {"First KeyDown Tab", "First CharTyped \\x09", "First FocusLeft in the window",
        "Second FocusEntered keyboard"}},
      {"another window activated",
       [this] {
         Other()->activateWindow();
         // A failed ASSERT returns from this lambda only, so the log is still compared afterwards.
         ASSERT_TRUE(QTest::qWaitForWindowActive(Other()));
       },
       {"frmOther Activated", "First FocusLeft to another window"}},
  };
  for (const auto& c : cases) {
    // The expected lists hold nothing from opening the windows, so the comparison relies on Open()
    // leaving an empty log. The whole log is matched in order; one extra event fails the case.
    Open();
    c.move();
    QApplication::processEvents();
    EXPECT_THAT(log_, ElementsAreArray(c.reported)) << c.way;
  }
}

TEST_F(QtInput, TheFocusComesBackWithTheWindowAsAReactivation) {
  Other()->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(Other()));
  // Drops the events of going away, so that the check below sees the return alone.
  log_.clear();

  Window()->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(Window()));
  EXPECT_THAT(log_, ElementsAre("frmTest Activated", "First FocusEntered activation"));
  EXPECT_EQ(QApplication::focusWidget(), First());
}

// Qt's focus events as its window system code sends them, one per reason.
TEST_F(QtInput, FocusEventsOfEveryReasonReachTheCoreFromEditBoxesAndButtons) {
  const struct {
    Qt::FocusReason reason;
    const char* entered;
    const char* left;
  } cases[] = {
      {Qt::MouseFocusReason, "FocusEntered mouse", "FocusLeft in the window"},
      {Qt::TabFocusReason, "FocusEntered keyboard", "FocusLeft in the window"},
      {Qt::BacktabFocusReason, "FocusEntered keyboard", "FocusLeft in the window"},
      {Qt::ActiveWindowFocusReason, "FocusEntered activation", "FocusLeft to another window"},
      {Qt::OtherFocusReason, "FocusEntered program", "FocusLeft in the window"},
  };
  for (const auto& c : cases) {
    // QtEdit and QtBitBtn each override the focus handlers themselves, so both classes are
    // exercised. The name is the prefix the log puts before an event.
    for (auto [name, widget] : {std::pair<std::string, QWidget*>{"Second", Second()},
                                std::pair<std::string, QWidget*>{"Button", Button()}}) {
      log_.clear();
      QFocusEvent in(QEvent::FocusIn, c.reason);
      // sendEvent calls the handler at once, so the event can live on the stack and the log is
      // complete without processEvents. The application's focus does not move, which is why First
      // logs nothing.
      QApplication::sendEvent(widget, &in);
      QFocusEvent out(QEvent::FocusOut, c.reason);
      QApplication::sendEvent(widget, &out);
      EXPECT_THAT(log_, ElementsAre(name + " " + c.entered, name + " " + c.left))
          << name << " " << c.reason;
    }
  }
}

// ---------------------------------------------------------------- window requests

TEST_F(QtInput, WindowChangesAreReportedAsTheUsersRequestsOnly) {
  // Changes come by two routes. Qt's own calls on Window(), such as showMinimized, stand for the
  // user and reach changeEvent with changing_state_ false. window_->SetWindowState is the core's
  // command and holds changing_state_ true meanwhile, so the same minimise goes unreported.
  const struct {
    const char* change;
    std::function<void()> make;
    std::vector<std::string> reported;
    bool minimized_after;
  } cases[] = {
      {"the close box", [this] { Window()->close(); }, {"frmTest CloseRequested"}, false},
      {"the minimise box",
       [this] { Window()->showMinimized(); },
       {"frmTest MinimizeRequested"},
       true},
      {"the minimise box on a maximised window",
       [this] {
         window_->SetWindowState(WindowState::kMaximized);
         QApplication::processEvents();
         Window()->setWindowState(Window()->windowState() | Qt::WindowMinimized);
       },
       {"frmTest MinimizeRequested"},
       true},
      {"the core's minimise",
       [this] { window_->SetWindowState(WindowState::kMinimized); },
       {},
       true},
      {"the maximise box", [this] { Window()->showMaximized(); }, {}, false},
      {"a restore",
       [this] {
         window_->SetWindowState(WindowState::kMinimized);
         QApplication::processEvents();
         Window()->showNormal();
       },
       {},
       false},
  };
  for (const auto& c : cases) {
    Open();
    c.make();
    QApplication::processEvents();
    EXPECT_THAT(Requests(), ElementsAreArray(c.reported)) << c.change;
    EXPECT_EQ(window_->GetWindowState() == WindowState::kMinimized, c.minimized_after) << c.change;
    // Qt counts a minimised window as visible, so this holds for those rows too. For the close box
    // it shows that closeEvent ignored the event; an accepted one would hide the window.
    EXPECT_TRUE(Window()->isVisible()) << c.change << ": the core decides";
  }
}

TEST_F(QtInput, MinimisingTheApplicationReportsNoMinimizeRequest) {
  // This changes frmTest's state much as the user's minimise would, but as a command of the core.
  // A report here would come back to the core as a request to do what it is already doing.
  backend_.MinimizeApplication();
  QApplication::processEvents();
  EXPECT_THAT(Requests(), IsEmpty());
  EXPECT_EQ(window_->GetWindowState(), WindowState::kMinimized);
  EXPECT_EQ(other_->GetWindowState(), WindowState::kMinimized);
}

// A window manager brings back one window at a time (its taskbar button, a
// click in its window list); the others come with it.
TEST_F(QtInput, RestoringOneWindowOfTheMinimisedApplicationBringsBackTheOthers) {
  const struct {
    const char* restored;
    std::function<QWidget*()> window;
    bool by_the_user;  // the user's minimise of frmTest, else the core's of the application
  } cases[] = {
      {"frmTest", [this] { return Window(); }, false},
      {"frmOther", [this] { return Other(); }, false},
      {"frmTest", [this] { return Window(); }, true},
      {"frmOther", [this] { return Other(); }, true},
  };
  for (const auto& c : cases) {
    Open();
    // The two windows start in different states, maximised and normal, so the checks below also
    // show that each returns to its own earlier state.
    window_->SetWindowState(WindowState::kMaximized);
    QApplication::processEvents();
    // The core answers the user's minimise of its main window so.
    window_events_.answer_minimize = [this] { backend_.MinimizeApplication(); };
    if (c.by_the_user) {
      // setWindowState delivers the change at once, so MinimizeApplication runs inside frmTest's
      // own changeEvent, while minimize_being_reported_ is true. The other branch calls it with no
      // report under way; restoring must end the same after both.
      Window()->setWindowState(Window()->windowState() | Qt::WindowMinimized);
    } else {
      backend_.MinimizeApplication();
    }
    // Left in place, the answer would minimise the application again at the next request.
    window_events_.answer_minimize = nullptr;
    QApplication::processEvents();
    log_.clear();
    // Clearing this one flag turns frmTest's Maximized | Minimized into Maximized. changeEvent
    // sees the flag go and runs restored_, the window's notice that the user brought it back.
    c.window()->setWindowState(c.window()->windowState() & ~Qt::WindowMinimized);  // the user
    QApplication::processEvents();
    EXPECT_EQ(window_->GetWindowState(), WindowState::kMaximized) << c.restored << " restored";
    EXPECT_EQ(other_->GetWindowState(), WindowState::kNormal) << c.restored << " restored";
    EXPECT_THAT(Requests(), IsEmpty()) << c.restored << " restored";
  }

  // A window minimised alone comes back alone.
  Open();
  // The order makes the case: frmOther is already minimised by itself when MinimizeApplication
  // runs, so restoring frmTest has to leave it down.
  other_->SetWindowState(WindowState::kMinimized);
  backend_.MinimizeApplication();
  Window()->setWindowState(Window()->windowState() & ~Qt::WindowMinimized);
  QApplication::processEvents();
  EXPECT_EQ(other_->GetWindowState(), WindowState::kMinimized) << "it was not the application's";
}

// ---------------------------------------------------------------- keys

TEST_F(QtInput, KeysGoToTheCoreFirstAndTypeOnlyWhatItLeaves) {
  // The answer decides how far a key gets. For A, kTakes stops after KeyDown, kRejectsCharacter
  // goes on to CharTyped and stops there, and kLeaves reaches TextChanged with the text "a". Enter
  // left by the core reports its character, \x0d, but an edit box inserts nothing for it, so no
  // TextChanged follows.
  const struct {
    const char* key;
    Qt::Key qt_key;
    Qt::KeyboardModifiers held;
    Answer answer;
    std::vector<std::string> reported;
    std::string text_after;
  } cases[] = {
      {"Tab", Qt::Key_Tab, Qt::NoModifier, kTakes, {"First KeyDown Tab"}, ""},
      // A modifier is a key of its own, pressed first.
      {"Shift+Tab",
       Qt::Key_Backtab,
       Qt::ShiftModifier,
       kTakes,
       {"First KeyDown Other shift", "First KeyDown Tab shift"},
       ""},
      {"Enter", Qt::Key_Return, Qt::NoModifier, kTakes, {"First KeyDown Enter"}, ""},
      {"Ctrl+Enter",
       Qt::Key_Return,
       Qt::ControlModifier,
       kTakes,
       {"First KeyDown Other ctrl", "First KeyDown Enter ctrl"},
       ""},
      {"Alt+Enter",
       Qt::Key_Return,
       Qt::AltModifier,
       kTakes,
       {"First KeyDown Other alt", "First KeyDown Enter alt"},
       ""},
      {"Esc", Qt::Key_Escape, Qt::NoModifier, kTakes, {"First KeyDown Esc"}, ""},
      {"Space", Qt::Key_Space, Qt::NoModifier, kTakes, {"First KeyDown Space"}, ""},
      {"Up", Qt::Key_Up, Qt::NoModifier, kTakes, {"First KeyDown Up"}, ""},
      {"Down", Qt::Key_Down, Qt::NoModifier, kTakes, {"First KeyDown Down"}, ""},
      {"a letter the core leaves",
       Qt::Key_A,
       Qt::NoModifier,
       kLeaves,
       {"First KeyDown Other", "First CharTyped a", "First TextChanged"},
       "a"},
      {"a letter the core takes", Qt::Key_A, Qt::NoModifier, kTakes, {"First KeyDown Other"}, ""},
      {"a letter whose character is rejected",
       Qt::Key_A,
       Qt::NoModifier,
       kRejectsCharacter,
       {"First KeyDown Other", "First CharTyped a"},
       ""},
      {"Enter the core leaves",
       Qt::Key_Return,
       Qt::NoModifier,
       kLeaves,
       {"First KeyDown Enter", "First CharTyped \\x0d"},
       ""},
  };
  for (const auto& c : cases) {
    Open();
    AnswerKeysOfFirst(c.answer);
    // keyClick releases the key as well; the lists have no entry for that, so a release must
    // report nothing.
    QTest::keyClick(First(), c.qt_key, c.held);
    EXPECT_THAT(log_, ElementsAreArray(c.reported)) << c.key;
    EXPECT_EQ(first_->Text(), c.text_after) << c.key;
  }
}

TEST_F(QtInput, AButtonTypesNoCharacter) {
  // The key goes straight to the button without giving it the focus, so no focus events come
  // first. An edit box that is left the same key would add CharTyped.
  QTest::keyClick(Button(), Qt::Key_A);
  EXPECT_THAT(log_, ElementsAre("Button KeyDown Other"));
}

}  // namespace
