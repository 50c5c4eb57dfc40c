// The start-up as the shell runs it, on the fake back end: the daily launch
// decision inside the Loading window's creation and the main-window rule.

#include "app/UnitMain.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "settings/date_format.h"
#include "settings/testing/fake_clock.h"
#include "settings/testing/memory_profile_store.h"
#include "setup/NewUnit.h"
#include "toolkit/application.h"
#include "toolkit/testing/fake_backend.h"

namespace {

using ::testing::ElementsAre;

constexpr const char* kPath = "/opt/tolvane/tolvane-loader.ini";

// Notes what the back end had done when the decision's guard was entered
// and left.
class WatchingGuard : public DecisionGuard {
 public:
  explicit WatchingGuard(const FakeBackend& backend) : backend_(backend) {}
  // Copies the log rather than pointing into it, because the back end goes on adding to it after
  // the guard is entered.
  bool Enter(const std::string& settings_path) override {
    entered_with = settings_path;
    log_at_enter = backend_.log;
    // Admits the decision on each call, so the tests see its full course.
    return true;
  }
  void Leave() override { log_at_leave = backend_.log; }

  std::string entered_with;
  std::vector<std::string> log_at_enter, log_at_leave;

 private:
  const FakeBackend& backend_;
};

class StartUpTest : public ::testing::Test {
 protected:
  // The decision runs inside CreateForm, so launches, store writes and quit requests can be
  // checked as soon as this returns. Values a test wants the decision to read must be stored
  // before the call.
  void Start() {
    application.SetTitle("Tolvane Loader");
    application.CreateForm(
        frmMain, settings,
        [this](const std::string& text) {
          // Noted twice: launches keeps the bare command text, while the back end's log places the
          // launch among the window events, so that their order can be checked.
          launches.push_back(text);
          backend.log.push_back("launch " + text);
        },
        guard);
  }
  // Stores a finished setup with two programs. Total is 1 although entries 0 and 1 both exist. No
  // Next values are set, so a test that wants an earlier start that day has to add them.
  void SetUpDone() {
    store.Set(kPath, "First", "First", "No");
    store.Set(kPath, "Programs", "Total", "1");
    store.Set(kPath, "Programs", "0", "/usr/bin/first");
    store.Set(kPath, "Programs", "1", "/usr/bin/second");
  }

  // The order of these members matters: context is built from store, format and clock, settings
  // from context, and application and guard from backend, so each must be declared after what it
  // uses.
  MemoryProfileStore store;
  FakeClock clock{{2024, 3, 5}};  // day 45356; "3/5/24" in the default format
  DateFormatSettings format;
  SettingsContext context{store, format, clock};
  SettingsAccess settings{[] { return std::string(kPath); }, context};
  FakeBackend backend;
  TApplication application{backend};
  WatchingGuard guard{backend};
  std::vector<std::string> launches;
};

TEST_F(StartUpTest, AnOrdinaryStartLaunchesWhileHiddenThenShowsAndEndsAtTheFirstTurn) {
  SetUpDone();
  Start();
  EXPECT_THAT(backend.log, ElementsAre("create frmMain", "launch /usr/bin/first", "show frmMain"));
  EXPECT_EQ(application.MainForm(), frmMain);
  // The clock stands at 3/5/24, so the date moves on to the next day, and the program number moves
  // from entry 0, just launched, to entry 1.
  EXPECT_EQ(store.Get(kPath, "Next", "Date"), "3/6/24");
  EXPECT_EQ(store.Get(kPath, "Next", "Program"), "1");
  application.Run();
  // Nothing was queued by the test, so the loop can only have ended through what the decision
  // itself asked for.
  EXPECT_EQ(backend.turns, 1);
  EXPECT_FALSE(backend.ran_dry);
  EXPECT_EQ(frmMain, nullptr);
}

TEST_F(StartUpTest, TheDecisionRunsInsideItsGuardBeforeTheLoadingWindowShows) {
  SetUpDone();
  Start();
  EXPECT_EQ(guard.entered_with, kPath);
  // The show of the window is in neither copy of the log, and the launch is only in the second:
  // the launch happened between Enter and Leave, and the show after both.
  EXPECT_THAT(guard.log_at_enter, ElementsAre("create frmMain"));
  EXPECT_THAT(guard.log_at_leave, ElementsAre("create frmMain", "launch /usr/bin/first"));
  EXPECT_EQ(store.Get(kPath, "Next", "Program"), "1")
      << "every write made before the guard is left";
}

TEST_F(StartUpTest, ARepeatStartAsksToQuitTwiceAndEndsOnce) {
  SetUpDone();
  // A next date of 3/6/24 lies after the clock's 3/5/24, so today's launch counts as done. The
  // start then repeats the program kept under today instead of choosing the next one.
  store.Set(kPath, "Next", "Date", "3/6/24");
  store.Set(kPath, "today", "program", "/usr/bin/first");
  Start();
  EXPECT_THAT(launches, ElementsAre("/usr/bin/first"));
  EXPECT_EQ(backend.quit_posts, 2);
  application.Run();
  EXPECT_EQ(backend.turns, 1);
}

TEST_F(StartUpTest, AFirstStartMakesTheNewUserWindowTheMainWindow) {
  Start();
  // The New User window is made and shown while the creation of frmMain is still under way, and it
  // ends up as the main window although frmMain was begun first.
  EXPECT_THAT(backend.log, ElementsAre("create frmMain", "create frmNewUser", "show frmNewUser",
                                       "show frmMain"));
  EXPECT_EQ(application.MainForm(), frmNewUser);
  EXPECT_TRUE(launches.empty());
  EXPECT_EQ(backend.quit_posts, 0);
  EXPECT_EQ(store.Get(kPath, "Next", "Date"), "3/6/24");

  // Closing the Loading window must leave the loop alone here, since it is not the main window.
  // The quit request comes only with the click on BitBtn2 below.
  backend.Window("frmMain").events().CloseRequested();
  EXPECT_FALSE(backend.Window("frmMain").IsVisible()) << "the Loading window is only hidden";
  EXPECT_EQ(backend.quit_posts, 0);
  backend.Window("frmNewUser").Control("BitBtn2").Click();
  EXPECT_EQ(backend.quit_posts, 1);
  application.Run();
  EXPECT_FALSE(backend.ran_dry);
  EXPECT_EQ(frmNewUser, nullptr);
}

TEST_F(StartUpTest, AStartAfterACancelledSetupThatDayRepeatsThenKeepsTheNewUserWindowUp) {
  store.Set(kPath, "Next", "Date", "3/6/24");  // tomorrow, as the cancelled start left it
  Start();
  // Nothing is stored under today, so the repeat launches an empty command text.
  EXPECT_THAT(launches, ElementsAre("")) << "the repeat launch of today's program";
  EXPECT_EQ(store.Get(kPath, "Next", "Date"), "3/6/24");
  EXPECT_EQ(application.MainForm(), frmNewUser);
  EXPECT_EQ(backend.quit_posts, 0) << "the repeat's quit request does not end this start";

  backend.on_box = [](const MessageBoxRequest&) {};
  // Queued so that the click happens inside Run, with the loop already turning when the quit
  // request arrives.
  backend.queue.push_back([this] { backend.Window("frmNewUser").Control("BitBtn1").Click(); });
  application.Run();
  EXPECT_FALSE(backend.ran_dry) << "OK's quit request ends the launcher";
  EXPECT_EQ(backend.quit_posts, 1);
  ASSERT_EQ(backend.boxes.size(), 1u);
  EXPECT_EQ(backend.boxes[0].caption, "Tolvane loader");
  EXPECT_EQ(store.Get(kPath, "First", "First"), "No");
  EXPECT_EQ(store.Get(kPath, "Programs", "Total"), "4");
}

TEST_F(StartUpTest, AFailedSetupWriteAfterTheRepeatLeavesItsQuitInForce) {
  store.Set(kPath, "Next", "Date", "3/6/24");
  // The first write already fails. The repeat launch still goes out, so it comes before any write,
  // and the failure falls in the setup that follows.
  store.FailFromWrite(1);
  Start();
  EXPECT_THAT(launches, ElementsAre(""));
  EXPECT_EQ(frmNewUser, nullptr);
  // With no New User window to keep open, a quit request gets through, unlike in the test above
  // where the window was made and the count stayed at 0.
  EXPECT_EQ(backend.quit_posts, 1);
  EXPECT_THAT(backend.log,
              ElementsAre("create frmMain", "launch ", "box Tolvane Loader", "show frmMain"));
  application.Run();
  EXPECT_EQ(backend.turns, 1) << "the start ends by itself";
}

TEST_F(StartUpTest, AFailedWriteInTheDecisionIsShownBeforeTheLoadingWindowWhichStaysMain) {
  SetUpDone();
  // Unlike the repeat, an ordinary start writes before it launches, so a failure at the first
  // write leaves no launch and no quit request behind.
  store.FailFromWrite(1);
  Start();
  EXPECT_THAT(backend.log, ElementsAre("create frmMain", "box Tolvane Loader", "show frmMain"));
  EXPECT_EQ(backend.boxes[0].text, std::string("Unable to write to ") + kPath + ".");
  EXPECT_TRUE(launches.empty());
  EXPECT_EQ(application.MainForm(), frmMain);
  EXPECT_EQ(backend.quit_posts, 0);
  // No quit request is pending, so the loop needs this close to end. Here frmMain is the main
  // window, and closing it does end the launcher.
  backend.queue.push_back([this] { backend.Window("frmMain").events().CloseRequested(); });
  application.Run();
  EXPECT_FALSE(backend.ran_dry) << "closing the Loading window ends the launcher";
}

}  // namespace
