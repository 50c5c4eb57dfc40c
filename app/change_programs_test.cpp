// Changing the programs later (--setup) on the fake back end: the New User
// window with the saved setup, as the main window, and OK and Cancel as on
// a first start, the next launch date untouched.

#include "app/change_programs.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "settings/date_format.h"
#include "settings/testing/fake_clock.h"
#include "settings/testing/memory_profile_store.h"
#include "setup/NewUnit.h"
#include "toolkit/testing/fake_backend.h"

namespace {

using ::testing::ElementsAre;

constexpr const char* kPath = "/opt/tolvane/tolvane-loader.ini";

class ChangeProgramsTest : public ::testing::Test {
 protected:
  // The title has to be set first, as it is the caption of the error box that a failed write
  // shows.
  ChangeProgramsTest() { application.SetTitle("Tolvane Loader"); }

  // Three programs set up long ago, today's launch made, slot 2 due next.
  void SetUpThree() {
    // The first row names std::tuple, and the braced rows after it take its type. Total is the
    // highest slot, so 2 stands for three programs; the last of them is an empty text, which still
    // counts as a slot.
    for (auto [section, key, value] : {std::tuple{"First", "First", "No"},
                                       {"Next", "Date", "3/6/24"},
                                       {"Next", "Program", "2"},
                                       {"Programs", "Total", "2"},
                                       {"Programs", "0", "/usr/bin/first"},
                                       {"Programs", "1", "notes.txt"},
                                       {"Programs", "2", ""},
                                       {"today", "program", "notes.txt"}}) {
      store.Set(kPath, section, key, value);
    }
  }
  void Open() { OpenSetupToChangePrograms(application, settings); }
  // Marks a disabled control in its text, so that one comparison covers both what a field shows
  // and whether it can be edited.
  std::vector<std::string> Texts() {
    std::vector<std::string> texts;
    for (const char* name : {"Edit1", "Edit2", "Edit3", "Edit4", "Edit5", "SpinEdit1"}) {
      FakeControlPeer& control = backend.Window("frmNewUser").Control(name);
      texts.push_back(control.Text() + (control.enabled() ? "" : " (disabled)"));
    }
    return texts;
  }
  void Click(const char* name) { backend.Window("frmNewUser").Control(name).Click(); }

  // The order of declaration matters: the context is built from the store, format and clock, the
  // settings from the context, and the application from the back end.
  MemoryProfileStore store;
  FakeClock clock{{2024, 3, 5}};  // "3/5/24" in the default format
  DateFormatSettings format;
  SettingsContext context{store, format, clock};
  SettingsAccess settings{[] { return std::string(kPath); }, context};
  FakeBackend backend;
  TApplication application{backend};
};

TEST_F(ChangeProgramsTest, OpensAtOnceAsTheMainWindowWithTheSavedPrograms) {
  SetUpThree();
  Open();
  EXPECT_THAT(backend.log, ElementsAre("create frmNewUser", "show frmNewUser"));
  EXPECT_EQ(application.MainForm(), frmNewUser);
  // Total 2 gives 3 in SpinEdit1. Slots 0 to 2 fill Edit1 to Edit3, the empty slot 2 staying empty
  // instead of falling back to "Program 3"; the two fields beyond the count keep their own texts
  // and are disabled.
  EXPECT_THAT(Texts(), ElementsAre("/usr/bin/first", "notes.txt", "", "Program 4 (disabled)",
                                   "Program 5 (disabled)", "3"));
  EXPECT_TRUE(store.writes().empty()) << "opening writes nothing";
}

TEST_F(ChangeProgramsTest, WithNothingSavedTheWindowShowsItsOwnTexts) {
  // With no Total saved the count stays at 5, so no field is disabled.
  Open();
  EXPECT_THAT(Texts(),
              ElementsAre("Program 1", "Program 2", "Program 3", "Program 4", "Program 5", "5"));
}

TEST_F(ChangeProgramsTest, OkSavesAsTheFirstRunSetupDoesAndLeavesTheDate) {
  SetUpThree();
  Open();
  Click("BitBtn1");
  // Compares the complete list in order, so an added write, say to the next date, would fail here.
  // The rotation goes from slot 2 back to 0, and the count of 3 is saved as highest slot 2.
  EXPECT_THAT(store.writes(),
              ElementsAre(MemoryProfileStore::WriteRecord{"First", "First", "No"},
                          MemoryProfileStore::WriteRecord{"Next", "Program", "0"},
                          MemoryProfileStore::WriteRecord{"Programs", "Total", "2"},
                          MemoryProfileStore::WriteRecord{"Programs", "0", "/usr/bin/first"},
                          MemoryProfileStore::WriteRecord{"Programs", "1", "notes.txt"},
                          MemoryProfileStore::WriteRecord{"Programs", "2", ""}));
  EXPECT_EQ(store.Get(kPath, "Next", "Date"), "3/6/24");
  EXPECT_EQ(store.Get(kPath, "today", "program"), "notes.txt");
  ASSERT_EQ(backend.boxes.size(), 1u);
  EXPECT_EQ(backend.boxes[0].caption, "Tolvane loader") << "the closing message";
  EXPECT_EQ(backend.quit_posts, 1);
}

TEST_F(ChangeProgramsTest, CancelEscAndTheCloseBoxChangeNothing) {
  SetUpThree();
  Open();
  // The message loop is not running, so a quit request is only counted and the window is still
  // there for the next way out: Esc, Cancel and the close box post one each.
  backend.Window("frmNewUser").Control("Edit2").Press(Key::kEscape);
  Click("BitBtn2");
  backend.Window("frmNewUser").events().CloseRequested();
  EXPECT_EQ(backend.quit_posts, 3);
  EXPECT_TRUE(store.writes().empty());
  EXPECT_TRUE(backend.boxes.empty());
}

TEST_F(ChangeProgramsTest, AFailedWriteShowsTheErrorBoxAndWritesNothing) {
  SetUpThree();
  store.FailFromWrite(1);
  Open();
  Click("BitBtn1");
  // One box means that the closing message does not follow the error.
  ASSERT_EQ(backend.boxes.size(), 1u);
  EXPECT_EQ(backend.boxes[0].text, std::string("Unable to write to ") + kPath + ".");
  // This is the application's title, with a capital L; the closing message has a caption of its
  // own, "Tolvane loader".
  EXPECT_EQ(backend.boxes[0].caption, "Tolvane Loader");
  EXPECT_TRUE(store.writes().empty());
  EXPECT_EQ(backend.quit_posts, 0) << "the window stays for another try or Cancel";
}

}  // namespace
