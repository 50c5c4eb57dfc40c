/*
 * Drives whole forms, built from layout text, on a fake back end. Tests feed clicks, keys, typed
 * text and activation changes into the fake peers, which pass them through the controls and the
 * form. They then check what the peers were told, where the form says the focus is, and what the
 * bound handlers logged. State carries on from step to step within a test, so the order of the
 * inputs matters.
 */
#include "toolkit/form.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

#include "base/exceptions.h"
#include "toolkit/application.h"
#include "toolkit/bit_btn.h"
#include "toolkit/caption_fit.h"
#include "toolkit/edit.h"
#include "toolkit/errors.h"
#include "toolkit/spin_edit.h"
#include "toolkit/static_text.h"
#include "toolkit/testing/fake_backend.h"
#include "toolkit/testing/test_form.h"

namespace {

using ::testing::ElementsAre;

// Two edits, a count field, a label and two buttons, listed out of tab order.
constexpr const char* kLayout = R"(form frmDialog: TTestForm
  Caption = "Dialog"
  ClientWidth = 200
  ClientHeight = 100
  BorderStyle = bsToolWindow
  control B: TEdit
    Left = 1
    Top = 2
    Width = 3
    Height = 4
    TabOrder = 1
    Text = "bee"
  end
  control A: TEdit
    TabOrder = 0
    Text = "ay"
    AccessibleName = "The first"
  end
  control Count: TSpinEdit
    TabOrder = 2
    MinValue = 1
    MaxValue = 5
    Value = 5
    OnChange = CountChange
  end
  control Label: TStaticText
    TabOrder = 3
    Caption = "Label"
    FocusControl = Count
  end
  control Ok: TBitBtn
    TabOrder = 4
    Kind = bkOK
    OnClick = OkClick
  end
  control Cancel: TBitBtn
    TabOrder = 5
    Kind = bkCancel
    OnClick = CancelClick
  end
end
)";

// A window of the test form class on the fake back end, named `window` in
// its layout.
class FakeWindowTest : public ::testing::Test {
 protected:
  // The name must equal the one after "form" in the layout, because Peer finds the fake window by
  // it.
  explicit FakeWindowTest(std::string window) : window_(std::move(window)) {}
  FakeControlPeer& Peer(const std::string& name) { return backend.Window(window_).Control(name); }
  // The name of the focused control, or "" when the form has no active control, as while the
  // window is inactive.
  std::string Focused() {
    TControl* active = form->ActiveControl();
    return active ? active->Name() : "";
  }

  // Declared before the application, which is built on it, so that it is constructed first and
  // destroyed last.
  FakeBackend backend;
  TApplication application{backend};
  // Set by CreateForm and null until then; the fixture does not delete it.
  TestForm* form = nullptr;

 private:
  std::string window_;
};

class FormTest : public FakeWindowTest {
 protected:
  // Builds the kLayout dialog and shows it, so each test starts with an active window. The
  // handlers capture the fixture and read its fields only when they run. CountChange uses the
  // count pointer, which is filled during CreateForm, so it must not fire before that.
  FormTest() : FakeWindowTest("frmDialog") {
    application.CreateForm(
        form, TestForm::Setup{kLayout,
                              {{"CountChange", [this] { changes.push_back(count->Text()); }},
                               {"OkClick", [this] { clicks.push_back("ok"); }},
                               {"CancelClick", [this] { clicks.push_back("cancel"); }}},
                              [this](FormBindings& b) {
                                // The names are those of the layout's controls, and each pointer's
                                // type must match the control's class there. B goes to b_edit;
                                // Label and Cancel have no field and are reached through their
                                // peers alone.
                                b.Field("A", a);
                                b.Field("B", b_edit);
                                b.Field("Count", count);
                                b.Field("Ok", ok);
                              }});
    form->Show();
  }

  TEdit* a = nullptr;
  TEdit* b_edit = nullptr;
  TSpinEdit* count = nullptr;
  TBitBtn* ok = nullptr;
  // What the handlers logged, in call order: the count field's text at each OnChange, and a word
  // for each button click.
  std::vector<std::string> changes;
  std::vector<std::string> clicks;
};

// Some expected values are not in the layout: the font and its height of 11 are defaults, and the
// buttons' captions and glyphs follow from Kind. The count field's text "5" comes from its Value.
TEST_F(FormTest, BuildsWindowAndControlsFromTheLayout) {
  const WindowParams& window = backend.Window("frmDialog").params();
  EXPECT_EQ(window.caption, "Dialog");
  EXPECT_TRUE(window.size_is_client);
  EXPECT_EQ(window.width, 200);
  EXPECT_EQ(window.border, BorderStyle::kToolWindow);
  EXPECT_EQ(window.font_name, "MS Sans Serif");
  EXPECT_EQ(window.font_pixel_height, 11);
  // B is listed first in the layout and gives all four bounds, so a mix-up of left, top, width and
  // height would show.
  EXPECT_EQ(Peer("B").params().bounds, (Rect{1, 2, 3, 4}));
  EXPECT_EQ(Peer("Count").params().text, "5");
  EXPECT_EQ(Peer("Ok").params().text, "OK");
  EXPECT_EQ(Peer("Ok").params().glyph, "BBOK");
  EXPECT_TRUE(Peer("Ok").params().is_default);
  EXPECT_EQ(Peer("Cancel").params().text, "Cancel");
  EXPECT_EQ(Peer("Cancel").params().glyph, "BBCANCEL");
  EXPECT_EQ(b_edit->Text(), "bee");
  EXPECT_TRUE(changes.empty()) << "creating the window is no change";
  // What assistive technology names them by.
  EXPECT_EQ(Peer("A").params().accessible_name, "The first");
  EXPECT_EQ(Peer("B").params().accessible_name, "");
  EXPECT_EQ(Peer("Label").labelled(), "Count");
  EXPECT_EQ(Peer("Count").params().min_value, 1);
  EXPECT_EQ(Peer("Count").params().max_value, 5);
}

// Follows the focus from opening through a mouse click, a deactivation and a return. A has
// TabOrder 0, so it gets the focus first although B comes first in the layout.
TEST_F(FormTest, FirstActivationFocusesTheFirstTabStopAndSelectsItsText) {
  EXPECT_EQ(Focused(), "A");
  EXPECT_TRUE(Peer("A").selected());
  Peer("B").Click();
  EXPECT_FALSE(Peer("B").selected()) << "a mouse click does not select";
  backend.Window("frmDialog").Deactivate();
  EXPECT_EQ(Focused(), "") << "the focus is in another window";
  backend.Window("frmDialog").Reactivate();
  EXPECT_EQ(Focused(), "B") << "only the first activation moves the focus";
  EXPECT_FALSE(Peer("B").selected()) << "nor does the focus coming back with the window";
}

TEST_F(FormTest, TabAndShiftTabFollowTheTabOrderWrapSkipDisabledAndSelect) {
  std::vector<std::string> forward;
  // Five presses from A make a full round: Label has TabOrder 3 but takes no focus, so Count leads
  // straight to Ok, and Cancel wraps to A. The key goes to whichever peer has the focus at that
  // moment.
  for (int i = 0; i < 5; ++i) {
    backend.Window("frmDialog").focus->Press(Key::kTab);
    forward.push_back(Focused());
  }
  EXPECT_THAT(forward, ElementsAre("B", "Count", "Ok", "Cancel", "A"));
  EXPECT_TRUE(Peer("A").selected());

  // With B disabled, Shift+Tab from A wraps back to Cancel, one Tab returns to A, and the next
  // must pass over B to Count.
  b_edit->SetEnabled(false);
  Peer("A").Press(Key::kTab, {.shift = true});
  EXPECT_EQ(Focused(), "Cancel");
  Peer("Cancel").Press(Key::kTab);
  Peer("A").Press(Key::kTab);
  EXPECT_EQ(Focused(), "Count") << "the disabled edit is skipped";
  EXPECT_TRUE(Peer("Count").selected());
}

TEST_F(FormTest, EnterEscAndSpaceClickButtonsByWhereTheFocusIs) {
  // Eight inputs give seven clicks. From the edit box, Enter clicks Ok and Esc clicks Cancel,
  // while Shift+Enter clicks nothing. On Cancel, the mouse, Enter and Space each click it. Ok is
  // then clicked by mouse, and Esc on it clicks Cancel.
  Peer("B").Press(Key::kEnter);
  Peer("B").Press(Key::kEscape);
  Peer("B").Press(Key::kEnter, {.shift = true});
  Peer("Cancel").Click();
  Peer("Cancel").Press(Key::kEnter);
  Peer("Cancel").Press(Key::kSpace);
  Peer("Ok").Click();
  Peer("Ok").Press(Key::kEscape);
  EXPECT_THAT(clicks, ElementsAre("ok", "cancel", "cancel", "cancel", "cancel", "ok", "cancel"));

  clicks.clear();
  // Beeps are counted from here, so that any caused by the keys above do not matter.
  int beeps = backend.beeps;
  Peer("Count").Click();
  Peer("Count").Press(Key::kEnter);
  Peer("Count").Press(Key::kEscape);
  EXPECT_TRUE(clicks.empty()) << "Enter and Esc stay with the count field";
  EXPECT_EQ(backend.beeps, beeps + 1) << "Enter is rejected with a beep there";
  EXPECT_EQ(count->Text(), "5");
}

TEST_F(FormTest, TheDefaultLookFollowsTheFocusedButtonElseStaysOnTheDefaultButton) {
  // Joins the names of the buttons that show the default look. Two at once would read "OkCancel"
  // and none would read "", so a match with one name also proves that the other button has lost
  // the look.
  auto looks = [this] {
    return std::string(Peer("Ok").default_look() ? "Ok" : "") +
           (Peer("Cancel").default_look() ? "Cancel" : "");
  };
  // The focus is on the edit A at this point, so the look belongs to the default button.
  EXPECT_EQ(looks(), "Ok") << "as the window opens";
  // Where the focus goes, and how: the button that shows the default look then.
  const struct {
    const char* control;
    std::function<void(FakeControlPeer&)> move;
    const char* shown;
  } kMoves[] = {
      {"Cancel", [](FakeControlPeer& c) { c.ReceiveFocus(FocusCause::kKeyboard); }, "Cancel"},
      {"A", [](FakeControlPeer& c) { c.Click(); }, "Ok"},
      {"Cancel", [](FakeControlPeer& c) { c.Click(); }, "Cancel"},
      {"Ok", [](FakeControlPeer& c) { c.SetFocus(); }, "Ok"},
      {"Cancel", [](FakeControlPeer& c) { c.SetFocus(); }, "Cancel"},
      {"Count", [](FakeControlPeer& c) { c.SetFocus(); }, "Ok"},
  };
  // Each move starts from the focus the previous one left, so the order of the rows matters: they
  // cover going from edit to button, button to button, and button to count field, by keyboard,
  // mouse and program.
  for (const auto& move : kMoves) {
    move.move(Peer(move.control));
    EXPECT_EQ(looks(), move.shown) << "focus on " << move.control;
  }
  // The core's own moves: Tab from the count field, Shift+Tab back to it.
  Peer("Count").Press(Key::kTab);
  Peer("Ok").Press(Key::kTab);
  EXPECT_EQ(looks(), "Cancel");
  backend.Window("frmDialog").Deactivate();
  EXPECT_EQ(looks(), "Cancel") << "the look stays while the window is inactive";
  backend.Window("frmDialog").Reactivate();
  // Two steps back, from Cancel to Ok to Count. The count field is no button, so the look ends on
  // the default button.
  Peer("Cancel").Press(Key::kTab, {.shift = true});
  Peer("Ok").Press(Key::kTab, {.shift = true});
  EXPECT_EQ(looks(), "Ok");
}

// Tries both ways to a disabled button: Enter in an edit box, which goes through the form's
// default button, and a direct call of Click.
TEST_F(FormTest, ADisabledButtonDoesNotClick) {
  ok->SetEnabled(false);
  Peer("A").Press(Key::kEnter);
  ok->Click();
  EXPECT_TRUE(clicks.empty());
  EXPECT_FALSE(Peer("Ok").enabled());
}

// The backspace empties the "5", which is the first change. Of "x 7", the letter and the space are
// refused with a beep each and only the 7 is a change. The pasted "7a" is no number, so Value
// gives 1, the layout's MinValue.
TEST_F(FormTest, CountFieldTypingFiltersAndReportsEachRealChangeOnce) {
  Peer("Count").Click();
  Peer("Count").Type("\b");
  Peer("Count").Type("x 7");
  EXPECT_EQ(count->Text(), "7");
  EXPECT_EQ(count->Value(), 7);
  EXPECT_EQ(backend.beeps, 2);
  Peer("Count").Paste("a");
  EXPECT_EQ(count->Text(), "7a") << "pasted text is not filtered";
  EXPECT_EQ(count->Value(), 1);
  EXPECT_THAT(changes, ElementsAre("", "7", "7a"));
}

TEST_F(FormTest, CountFieldStepsByKeysAndButtonsAndStaysQuietAtTheBounds) {
  Peer("A").Click();
  // The field opens at 5, its MaxValue, so this step up cannot alter the text, yet the press still
  // moves the focus and selects.
  Peer("Count").ClickStep(+1);
  EXPECT_EQ(Focused(), "Count") << "pressing a step button moves the focus to the field";
  EXPECT_TRUE(Peer("Count").selected());
  EXPECT_TRUE(changes.empty()) << "a step at the bound already shown is no change";
  Peer("Count").Press(Key::kDown);
  Peer("Count").ClickStep(-1);
  // Only the first backspace changes the text; the second finds it empty and reports nothing. The
  // Up key then steps from 1, the lower bound, since the field holds no number, and gives 2.
  Peer("Count").Type("\b\b");
  Peer("Count").Press(Key::kUp);
  EXPECT_THAT(changes, ElementsAre("4", "3", "", "2"));
}

TEST_F(FormTest, LeavingTheCountFieldPullsItIntoRangeBeforeTheNextControlActs) {
  Peer("Count").Click();
  // Typing appends to the "5" because a mouse click does not select the text. 59 lies outside the
  // range 1 to 5 and stays there while the focus is in the field.
  Peer("Count").Type("9");
  ASSERT_EQ(count->Text(), "59");
  backend.Window("frmDialog").Deactivate();
  backend.Window("frmDialog").Reactivate();
  EXPECT_EQ(count->Text(), "59") << "focus to another window does not leave the field";
  EXPECT_THAT(changes, ElementsAre("59"));
  EXPECT_EQ(Focused(), "Count");
  // Replaces the layout's handler with one that logs the count as it stands at the click. "ok with
  // 5" proves that the field was corrected before the button acted; a later correction would log
  // 59.
  ok->OnClick = [this] { clicks.push_back("ok with " + count->Text()); };
  Peer("Ok").Click();
  EXPECT_THAT(clicks, ElementsAre("ok with 5"));
  EXPECT_THAT(changes, ElementsAre("59", "5"));

  Peer("Count").Click();
  // Leaves a lone "-" in the field. The 3 typed later makes it "-3", a number below the range,
  // which leaving the field raises to 1.
  Peer("Count").Type("\b-");
  Peer("Count").Press(Key::kTab);
  EXPECT_EQ(count->Text(), "-") << "a text that is no number stays";
  Peer("Count").Click();
  Peer("Count").Type("3");
  Peer("Count").Press(Key::kTab, {.shift = true});
  EXPECT_EQ(count->Text(), "1");
}

TEST_F(FormTest, AnErrorInAHandlerIsShownAndTheControlsGoOn) {
  // Raised while Enter in an edit box clicks the default button, so it passes through the key
  // event. It must end in one error box, with a full stop added to the message, and not escape
  // into the test.
  ok->OnClick = [] { throw EIniFileException("Unable to write to /x.ini"); };
  Peer("A").Press(Key::kEnter);
  ASSERT_EQ(backend.boxes.size(), 1u);
  EXPECT_EQ(backend.boxes[0].text, "Unable to write to /x.ini.");
  // An ordinary Tab afterwards shows that the form still handles keys.
  Peer("A").Press(Key::kTab);
  EXPECT_EQ(Focused(), "B");
}

// A window of one small layout on the fake back end.
class OneLayoutTest : public FakeWindowTest {
 protected:
  OneLayoutTest() : FakeWindowTest("f") {}
  // Builds and shows a form without handlers. The layout must name the window "f", and the fields
  // may be left out.
  void Make(const std::string& layout, std::function<void(FormBindings&)> fields = {}) {
    application.CreateForm(form, TestForm::Setup{layout, {}, std::move(fields)});
    form->Show();
  }
};

TEST_F(OneLayoutTest, AControlLaidOutDisabledIsMadeDisabledUntilEnabled) {
  TEdit* off = nullptr;
  Make(
      "form f: TTestForm\n"
      "  control Off: TEdit\n    TabOrder = 0\n    Enabled = False\n  end\n"
      "  control On: TEdit\n    TabOrder = 1\n  end\n"
      "end\n",
      [&](FormBindings& b) { b.Field("Off", off); });
  // Off has the lower TabOrder, but the first activation passes over it because it is disabled.
  EXPECT_EQ(Focused(), "On");
  EXPECT_FALSE(Peer("Off").enabled()) << "shown greyed";
  Peer("Off").Click();
  EXPECT_EQ(Focused(), "On") << "a click does not reach it";
  off->SetEnabled(true);
  EXPECT_TRUE(Peer("Off").enabled());
  Peer("Off").Click();
  EXPECT_EQ(Focused(), "Off");
}

TEST_F(OneLayoutTest, ACountFieldStepsByItsIncrementWithinItsRange) {
  TSpinEdit* count = nullptr;
  Make(
      "form f: TTestForm\n"
      "  control Count: TSpinEdit\n"
      "    MinValue = 0\n    MaxValue = 9\n    Value = 4\n    Increment = 3\n"
      "  end\n"
      "end\n",
      [&](FormBindings& b) { b.Field("Count", count); });
  // From 4 in steps of 3: up to 7, then 10 is cut to the maximum 9, then down through 6 and 3 to
  // 0. Keys and step buttons are mixed to show that both use the Increment.
  std::vector<std::string> texts;
  Peer("Count").Press(Key::kUp);
  texts.push_back(count->Text());
  Peer("Count").ClickStep(+1);
  texts.push_back(count->Text());
  Peer("Count").Press(Key::kDown);
  texts.push_back(count->Text());
  Peer("Count").ClickStep(-1);
  texts.push_back(count->Text());
  Peer("Count").ClickStep(-1);
  texts.push_back(count->Text());
  EXPECT_THAT(texts, ElementsAre("7", "9", "6", "3", "0"));
}

// With a client width of 200 and the label at 8, the room is 200 - 4 - 8 = 188. Given only an
// outer size, the room is 0, which means no limit.
TEST(FormLayoutTest, ALabelWithNothingBesideItMayGrowToTheClientAreasEdge) {
  const struct {
    const char* size;
    int room;
  } kWindows[] = {
      {"  ClientWidth = 200\n  ClientHeight = 50\n", 200 - kCaptionGap - 8},
      {"  Width = 200\n  Height = 50\n", 0},  // the outer size: no known client edge
  };
  for (const auto& window : kWindows) {
    FakeBackend backend;
    TApplication application(backend);
    TestForm* form = nullptr;
    application.CreateForm(
        form, TestForm::Setup{std::string("form f: TTestForm\n") + window.size +
                              "  control Label: TStaticText\n"
                              "    Left = 8\n    Top = 8\n    Width = 50\n    Height = 17\n"
                              "  end\n"
                              "end\n"});
    EXPECT_EQ(backend.Window("f").Control("Label").params().room_width, window.room) << window.size;
  }
}

TEST(FormLayoutTest, TheLayoutMustMatchTheClass) {
  struct Case {
    const char* layout;
    const char* message;
  };
  const Case cases[] = {
      {"form f: TTestForm\n  Colour = clRed\nend\n",
       "TTESTFORM line 2: TTestForm has no property Colour"},
      {"form f: TTestForm\n  control X: TMemo\n  end\nend\n",
       "TTESTFORM line 2: unknown control class TMemo"},
      {"form f: TTestForm\n  control X: TEdit\n    OnClick = Go\n  end\nend\n",
       "TTESTFORM line 3: TEdit has no property OnClick"},
      {"form f: TTestForm\n  control X: TBitBtn\n    OnClick = Go\n  end\nend\n",
       "TTESTFORM line 3: no handler Go for OnClick"},
      {"form f: TTestForm\n  Width = 3\n  ClientWidth = 3\nend\n",
       "TTESTFORM line 1: give Width and Height or ClientWidth and ClientHeight, not both"},
      {"form f: TTestForm\nend\n", "TTESTFORM line 1: TTestForm has no control Wanted"},
      {"form f: TTestForm\n  control Wanted: TStaticText\n  end\nend\n",
       "control Wanted is of another class than its field"},
      {"form f: TTestForm\n  control Wanted: TEdit\n  end\n"
       "  control L: TStaticText\n    FocusControl = Nowhere\n  end\nend\n",
       "TTESTFORM line 1: L: no control Nowhere to label"},
      {"form f: TTestForm\n  control Wanted: TEdit\n    FocusControl = Wanted\n  end\nend\n",
       "TTESTFORM line 3: TEdit has no property FocusControl"},
  };
  for (const Case& c : cases) {
    // Each row gets its own back end and application, so a failed build leaves nothing behind for
    // the next.
    FakeBackend backend;
    TApplication application(backend);
    TestForm* form = nullptr;
    TEdit* wanted = nullptr;
    try {
      application.CreateForm(
          form, TestForm::Setup{c.layout, {}, [&](FormBindings& b) { b.Field("Wanted", wanted); }});
      // Reached only when the layout was accepted; without it such a row would pass unnoticed. An
      // error of another kind is not caught below and fails the test.
      ADD_FAILURE() << c.layout;
    } catch (const ELayoutError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
    // A failed build must leave the caller's pointer null, not aimed at a half-built form.
    EXPECT_EQ(form, nullptr);
  }
}

}  // namespace
