/*
 * Checks the dialog key rules as plain functions, with no form or window. Key handling and tab
 * order are each covered by a table of cases, the focus rule by one expectation for each cause it
 * names.
 */
#include "toolkit/dialog_keys.h"

#include <gtest/gtest.h>

namespace {

constexpr Modifiers kPlain{};
constexpr Modifiers kShift{.shift = true};
constexpr Modifiers kCtrl{.ctrl = true};
constexpr Modifiers kAlt{.alt = true};

TEST(DialogKeysTest, ActionByKeyModifiersAndFocusedRole) {
  using enum DialogAction;
  struct Case {
    Key key;
    Modifiers modifiers;
    DialogRole role;
    DialogAction action;
  };
  // Roles matter as much as keys here: the same plain Enter clicks the default button from an edit
  // box, clicks the focused button, and does nothing in a count field.
  const Case cases[] = {
      {Key::kTab, kPlain, DialogRole::kEdit, kFocusNext},
      {Key::kTab, kShift, DialogRole::kCountField, kFocusPrevious},
      {Key::kTab, kCtrl, DialogRole::kEdit, kNone},
      {Key::kEnter, kPlain, DialogRole::kEdit, kClickDefault},
      {Key::kEnter, kPlain, DialogRole::kButton, kClickFocused},
      {Key::kEnter, kPlain, DialogRole::kCountField, kNone},  // stays with the field: a beep there
      {Key::kEnter, kShift, DialogRole::kEdit, kNone},
      {Key::kEnter, kAlt, DialogRole::kButton, kNone},
      {Key::kEscape, kPlain, DialogRole::kEdit, kClickCancel},
      {Key::kEscape, kPlain, DialogRole::kButton, kClickCancel},
      {Key::kEscape, kPlain, DialogRole::kCountField, kNone},
      {Key::kEscape, kCtrl, DialogRole::kEdit, kNone},
      {Key::kSpace, kPlain, DialogRole::kButton, kClickFocused},
      {Key::kSpace, kPlain, DialogRole::kEdit, kNone},  // a blank typed
      {Key::kSpace, kAlt, DialogRole::kButton, kNone},
      {Key::kUp, kPlain, DialogRole::kCountField, kNone},
      {Key::kOther, kPlain, DialogRole::kButton, kNone},
  };
  for (const Case& c : cases) {
    // The key and role are printed as numbers because the cases carry no description.
    EXPECT_EQ(DialogKeyAction(c.key, c.modifiers, c.role), c.action)
        << static_cast<int>(c.key) << " role " << static_cast<int>(c.role);
  }
}

TEST(DialogKeysTest, TabStopsWrapAndSkipWhatCannotTakeTheFocus) {
  // Edit1..Edit5, SpinEdit1, BitBtn1, BitBtn2 with Edit3..Edit5 disabled.
  const std::vector<bool> stops{true, true, false, false, false, true, true, true};
  struct Case {
    int current;
    bool forward;
    int next;
  };
  // Going forward from 7 computes (7 + 1) % 8 = 0. With nothing focused, going back starts from 0
  // and adds 7, which gives the last stop.
  const Case cases[] = {
      {0, true, 1},  {1, true, 5},  {7, true, 0},    // wraps from the last to the first
      {0, false, 7},                                 // and from the first to the last
      {5, false, 1}, {-1, true, 0}, {-1, false, 7},  // nothing focused yet
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NextTabStop(stops, c.current, c.forward), c.next) << c.current << " " << c.forward;
  }
  // From 1 the search tries 2 and 0, both disabled, and comes back to 1 on its third and last try.
  EXPECT_EQ(NextTabStop({false, true, false}, 1, true), 1) << "the only stop keeps the focus";
  EXPECT_EQ(NextTabStop({false, false}, -1, true), -1);
  // An empty list must return before the modulo, which would otherwise divide by zero.
  EXPECT_EQ(NextTabStop({}, -1, true), -1);
}

TEST(DialogKeysTest, SelectAllOnFocusExceptByMouseOrWindowActivation) {
  EXPECT_TRUE(SelectsAllOnFocus(FocusCause::kKeyboard));
  EXPECT_TRUE(SelectsAllOnFocus(FocusCause::kProgram));
  EXPECT_FALSE(SelectsAllOnFocus(FocusCause::kMouse));
  EXPECT_FALSE(SelectsAllOnFocus(FocusCause::kWindowActivation));
}

}  // namespace
