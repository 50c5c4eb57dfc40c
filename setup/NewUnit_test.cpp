// The New User window on the fake back end: its layout, the enabling rule,
// the count field and the buttons as the user meets them.

#include "setup/NewUnit.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "settings/testing/fake_clock.h"
#include "settings/testing/memory_profile_store.h"
#include "setup/confirm_step.h"
#include "toolkit/application.h"
#include "toolkit/testing/fake_backend.h"

namespace {

using ::testing::ElementsAre;

// Plays the user against the New User window with simulated keys, clicks and step-button presses,
// then checks what came of them. The fixture creates and shows the form before a test body starts,
// so the tests begin with five enabled boxes, a count of 5 and Edit1 focused. Input goes in
// through the fake peers. Results are read from the form's controls, from the in-memory profile
// store and from the back end's record of message boxes, beeps and quit posts. A posted quit ends
// nothing until the application loop runs, so a test can go on using the window after one.
constexpr const char* kPath = "/home/user/tolvane-loader.ini";

class NewUserWindowTest : public ::testing::Test {
 protected:
  // CreateForm fills the global frmNewUser, so Show has to come after it. The title set here is
  // the caption expected on the write-error box.
  NewUserWindowTest() {
    application.SetTitle("Tolvane Loader");
    application.CreateForm(frmNewUser, settings);
    frmNewUser->Show();
  }

  FakeWindowPeer& Window() { return backend.Window("frmNewUser"); }
  FakeControlPeer& Peer(const std::string& name) { return Window().Control(name); }
  // A box counts as enabled when the form's control and its peer both say so; a change that
  // reached just one side shows up as false.
  std::vector<bool> Enabled() {
    std::vector<bool> states;
    for (TEdit* box : {frmNewUser->Edit1, frmNewUser->Edit2, frmNewUser->Edit3, frmNewUser->Edit4,
                       frmNewUser->Edit5}) {
      states.push_back(box->Enabled() && Peer(box->Name()).enabled());
    }
    return states;
  }
  // Gives nullopt for a key that was not written, which keeps it apart from a key stored with an
  // empty text.
  std::optional<std::string> Stored(const std::string& section, const std::string& key) {
    return store.Get(kPath, section, key);
  }
  std::string Focused() {
    TControl* control = frmNewUser->ActiveControl();
    return control ? control->Name() : "";
  }

  // The order of these members matters: context is built from store, format and clock, settings
  // from context, and application from backend. Destruction runs in reverse, so application goes
  // before the backend it was given.
  MemoryProfileStore store;
  FakeClock clock{{2024, 3, 5}};
  DateFormatSettings format;
  SettingsContext context{store, format, clock};
  SettingsAccess settings{[] { return std::string(kPath); }, context};
  FakeBackend backend;
  TApplication application{backend};
};

TEST_F(NewUserWindowTest, OpensAsLaidOutWithEditOneFocused) {
  const WindowParams& params = Window().params();
  EXPECT_EQ(params.caption, "New User");
  EXPECT_EQ(params.left, 223);
  EXPECT_EQ(params.top, 126);
  EXPECT_TRUE(params.size_is_client);
  EXPECT_EQ(params.width, 319);
  EXPECT_EQ(params.height, 212);
  EXPECT_EQ(params.border, BorderStyle::kToolWindow);

  std::vector<std::string> texts;
  for (FakeControlPeer* control : Window().controls()) {
    texts.push_back(control->params().name + "=" + control->Text());
  }
  EXPECT_THAT(texts, ElementsAre("Edit1=Program 1", "Edit2=Program 2", "Edit3=Program 3",
                                 "Edit4=Program 4", "Edit5=Program 5", "SpinEdit1=5",
                                 "Number=Number of Programs", "BitBtn1=OK", "BitBtn2=Cancel"));
  EXPECT_EQ(Peer("SpinEdit1").params().bounds, (Rect{120, 8, 73, 22}));
  EXPECT_EQ(Peer("BitBtn2").params().bounds, (Rect{176, 184, 137, 25}));
  EXPECT_EQ(Peer("Number").params().room_width, 108) << "the label may grow up to the count field";
  EXPECT_THAT(Enabled(), ElementsAre(true, true, true, true, true));
  EXPECT_EQ(Focused(), "Edit1");
  EXPECT_TRUE(Peer("Edit1").selected());
  EXPECT_EQ(application.MainForm(), frmNewUser);
}

TEST_F(NewUserWindowTest, TabOrderRunsThroughTheEditsCountAndButtons) {
  std::vector<std::string> order;
  // Focus starts on Edit1 and there are eight tab stops, so the eighth press shows the wrap back
  // to Edit1. The peer with the focus is looked up anew for each press.
  for (int i = 0; i < 8; ++i) {
    Window().focus->Press(Key::kTab);
    order.push_back(Focused());
  }
  EXPECT_THAT(order, ElementsAre("Edit2", "Edit3", "Edit4", "Edit5", "SpinEdit1", "BitBtn1",
                                 "BitBtn2", "Edit1"));
}

TEST_F(NewUserWindowTest, TheCountEnablesTheFirstBoxesAndKeepsTheirTexts) {
  Peer("SpinEdit1").Click();
  struct Step {
    const char* typed;
    std::vector<bool> enabled;
  };
  // The steps build on each other, starting from "5": the field goes to "", "3", "-", "4", "40"
  // and "49". At 40 and 49 the four boxes enabled by the 4 stay as they are.
  const Step steps[] = {
      {"\b", {true, false, false, false, false}},  // empty reads as 1
      {"3", {true, true, true, false, false}},
      {"\b-", {true, false, false, false, false}},  // a lone sign reads as 1
      {"\b4", {true, true, true, true, false}},
      {"0", {true, true, true, true, false}},    // 40: out of range changes nothing
      {"\b9", {true, true, true, true, false}},  // 49
  };
  for (const Step& step : steps) {
    Peer("SpinEdit1").Type(step.typed);
    EXPECT_EQ(Enabled(), step.enabled) << "after typing '" << step.typed << "'";
  }
  EXPECT_EQ(frmNewUser->Edit5->Text(), "Program 5");
  // Leaving the field pulls 49 down to the upper bound of 5, which enables the fifth box again.
  Peer("SpinEdit1").Press(Key::kTab);
  EXPECT_EQ(frmNewUser->SpinEdit1->Text(), "5");
  EXPECT_THAT(Enabled(), ElementsAre(true, true, true, true, true));
  EXPECT_EQ(Focused(), "BitBtn1");
}

TEST_F(NewUserWindowTest, ZeroAndTabLeaveOnlyEditOne) {
  Peer("SpinEdit1").Click();
  // The backspace leaves an empty field, which counts as 1. The 0 is below the range and so
  // changes no box, until Tab turns it into 1.
  Peer("SpinEdit1").Type("\b0");
  EXPECT_THAT(Enabled(), ElementsAre(true, false, false, false, false)) << "empty, then 0";
  Peer("SpinEdit1").Press(Key::kTab);
  EXPECT_EQ(frmNewUser->SpinEdit1->Text(), "1");
  EXPECT_THAT(Enabled(), ElementsAre(true, false, false, false, false));
}

TEST_F(NewUserWindowTest, StepsAtTheBoundsChangeNothingAndUpFromEmptyGivesTwo) {
  Peer("SpinEdit1").Click();
  Peer("SpinEdit1").Press(Key::kUp);
  EXPECT_EQ(frmNewUser->SpinEdit1->Text(), "5");
  Peer("SpinEdit1").Type("\b");
  // Empty counts as 1, so one step up gives 2. Of the two steps down that follow, the first
  // reaches 1 and the second stops at that bound.
  Peer("SpinEdit1").Press(Key::kUp);
  EXPECT_EQ(frmNewUser->SpinEdit1->Text(), "2");
  EXPECT_THAT(Enabled(), ElementsAre(true, true, false, false, false));
  Peer("SpinEdit1").ClickStep(-1);
  Peer("SpinEdit1").ClickStep(-1);
  EXPECT_EQ(frmNewUser->SpinEdit1->Text(), "1");
}

TEST_F(NewUserWindowTest, OkStraightAwayWritesFiveSlotsShowsTheMessageAndQuits) {
  Peer("BitBtn1").Click();
  EXPECT_EQ(Stored("First", "First"), "No");
  EXPECT_EQ(Stored("Next", "Program"), "0");
  // Total holds the highest slot number, not the count: five programs take slots 0 to 4.
  EXPECT_EQ(Stored("Programs", "Total"), "4");
  EXPECT_EQ(Stored("Programs", "0"), "Program 1");
  EXPECT_EQ(Stored("Programs", "4"), "Program 5");
  // Stops the test here if there is no box, since the next check indexes the list.
  ASSERT_EQ(backend.boxes.size(), 1u);
  EXPECT_EQ(backend.boxes[0],
            (MessageBoxRequest{kClosingMessageText, "Tolvane loader", BoxButtons::kOkCancel,
                               BoxIcon::kNone, BoxOwner::kApplicationWindow}));
  EXPECT_EQ(backend.quit_posts, 1);
  // The click has already posted the quit, which is what lets the loop end.
  application.Run();
  EXPECT_FALSE(backend.ran_dry);
  EXPECT_EQ(frmNewUser, nullptr) << "destroyed with the other windows after the loop";
}

TEST_F(NewUserWindowTest, CountThreeWritesThreeSlotsOfTypedTexts) {
  for (const char* name : {"Edit1", "Edit2", "Edit3", "Edit4", "Edit5"}) {
    Peer(name).Click();
    // Nine backspaces clear exactly the nine characters of "Program 1" and its like. The texts are
    // typed before the count drops to 3, while Edit4 and Edit5 are still enabled.
    Peer(name).Type(std::string("\b\b\b\b\b\b\b\b\b") + "run " + name);
  }
  Peer("SpinEdit1").Click();
  Peer("SpinEdit1").Type("\b3");
  EXPECT_THAT(Enabled(), ElementsAre(true, true, true, false, false));
  EXPECT_EQ(frmNewUser->Edit4->Text(), "run Edit4") << "a disabled box keeps its text";
  Peer("BitBtn1").Click();
  EXPECT_EQ(Stored("Programs", "Total"), "2");
  EXPECT_EQ(Stored("Programs", "2"), "run Edit3");
  // Edit4 still holds a text, but with a count of 3 the slots end at 2.
  EXPECT_EQ(Stored("Programs", "3"), std::nullopt);
}

TEST_F(NewUserWindowTest, AnEmptyCountFieldClickedAwayWritesOneSlot) {
  Peer("Edit1").Click();
  Peer("Edit1").Type("\b\b\b\b\b\b\b\b\b");
  Peer("SpinEdit1").Click();
  Peer("SpinEdit1").Type("\b");
  Peer("BitBtn1").Click();
  // The empty field is not rewritten when OK is clicked, yet it is saved as a count of 1, hence a
  // Total of 0.
  EXPECT_EQ(frmNewUser->SpinEdit1->Text(), "");
  EXPECT_EQ(Stored("Programs", "Total"), "0");
  EXPECT_EQ(Stored("Programs", "0"), "") << "an empty box is written as the empty text";
  EXPECT_EQ(Stored("Programs", "1"), std::nullopt);
}

TEST_F(NewUserWindowTest, NineThenOkPullsToFiveBeforeWriting) {
  Peer("SpinEdit1").Click();
  Peer("SpinEdit1").Type("\b9");
  // The click takes the count from 9 to 5 before anything is saved, so Total is 5 - 1 = 4.
  Peer("BitBtn1").Click();
  EXPECT_EQ(Stored("Programs", "Total"), "4");
  EXPECT_EQ(Stored("Programs", "4"), "Program 5");
}

TEST_F(NewUserWindowTest, EnterConfirmsFromAnEditButBeepsInTheCountField) {
  Peer("SpinEdit1").Click();
  // The count field keeps Enter for itself, so OK is not triggered; the same key in Edit3
  // confirms.
  Peer("SpinEdit1").Press(Key::kEnter);
  EXPECT_EQ(backend.beeps, 1);
  EXPECT_FALSE(Stored("First", "First"));
  EXPECT_EQ(backend.quit_posts, 0);
  Peer("Edit3").Click();
  Peer("Edit3").Press(Key::kEnter);
  EXPECT_EQ(Stored("First", "First"), "No");
  EXPECT_EQ(backend.quit_posts, 1);
}

TEST_F(NewUserWindowTest, CancelEscAndTheCloseBoxEndTheLauncherWritingNothing) {
  Peer("Edit2").Press(Key::kEscape);
  Peer("BitBtn2").Click();
  Window().events().CloseRequested();
  // One quit for each of the three ways out.
  EXPECT_EQ(backend.quit_posts, 3);
  EXPECT_TRUE(Window().IsVisible()) << "the main window stays until the launcher ends";
  EXPECT_TRUE(store.writes().empty());
  EXPECT_TRUE(backend.boxes.empty());
}

TEST_F(NewUserWindowTest, AFailedWriteIsShownAndTheWindowWorksOn) {
  // The first write, First/First, succeeds and the second, Next/Program, fails. The checks below
  // therefore also fix the order of these writes, and that the first is not undone.
  store.FailFromWrite(2);
  Peer("BitBtn1").Click();
  ASSERT_EQ(backend.boxes.size(), 1u);
  EXPECT_EQ(backend.boxes[0].text, std::string("Unable to write to ") + kPath + ".");
  EXPECT_EQ(backend.boxes[0].caption, "Tolvane Loader");
  EXPECT_EQ(backend.boxes[0].icon, BoxIcon::kStop);
  EXPECT_EQ(backend.quit_posts, 0);
  EXPECT_EQ(Stored("First", "First"), "No") << "what was written before the failure stays";
  EXPECT_FALSE(Stored("Next", "Program"));
  EXPECT_TRUE(Window().IsVisible());
  // Cancel still works after the error and posts the first quit of this test.
  Peer("BitBtn2").Click();
  EXPECT_EQ(backend.quit_posts, 1);
}

}  // namespace
