// The New User window's frame under a window manager (openbox on Xvfb), as
// the window manager itself reports what it lets the user do with it
// (_NET_WM_ALLOWED_ACTIONS): a close box, no maximise and no resizing; and
// the hints the window gives itself, its type and its Motif hints. And
// minimising it, the main window, takes the Loading window along; bringing
// it back brings both.
//
// openbox keeps the minimise box of every window that is no menu or tool
// bar: it reads the Motif hints only for moving and resizing, and a utility
// window keeps all its boxes. The launcher's minimise is then the whole
// application's, as on Windows.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/e2e/desktop/test_desktop.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

class NewUserFrame : public ::testing::Test {
 protected:
  void SetUp() override {
    launcher_ = std::make_unique<Process>(std::vector<std::string>{copy_.launcher},
                                          server_.ClientEnvironment({"QT_QPA_PLATFORM=xcb"}),
                                          copy_.folder.File("output"));
    new_user_ = server_.FindWindow("New User");
    loading_ = server_.FindWindow("Loading");
    ASSERT_FALSE(new_user_.empty() || loading_.empty())
        << TempDir::ReadFile(copy_.folder.File("output"));
  }
  /// The window's property `name` as xprop writes it.
  std::string Property(const std::string& window, const std::string& name) const {
    return RunCommand({"xprop", "-id", window, name}, server_.ClientEnvironment()).output;
  }
  std::string AllowedActions(const std::string& window) const {
    return Property(window, "_NET_WM_ALLOWED_ACTIONS");
  }
  /// Whether the window is on the screen (mapped, not minimised).
  bool Shown(const std::string& title) const {
    return server_.Xdotool({"search", "--onlyvisible", "--name", "^" + title + "$"}).exit_code == 0;
  }

  XServer server_{/*window_manager=*/true};
  LauncherCopy copy_;
  std::unique_ptr<Process> launcher_;
  std::string new_user_;
  std::string loading_;
};

TEST_F(NewUserFrame, OffersCloseAndNeitherMaximiseNorResize) {
  std::string actions;
  ASSERT_TRUE(WaitFor([&] {
    actions = AllowedActions(new_user_);
    return actions.find("_NET_WM_ACTION_CLOSE") != std::string::npos;
  })) << actions;
  EXPECT_THAT(actions, Not(HasSubstr("_NET_WM_ACTION_MAXIMIZE")));
  EXPECT_THAT(actions, Not(HasSubstr("_NET_WM_ACTION_RESIZE")));
  EXPECT_THAT(actions, Not(HasSubstr("_NET_WM_ACTION_FULLSCREEN")));
  EXPECT_THAT(AllowedActions(loading_), HasSubstr("_NET_WM_ACTION_MAXIMIZE"))
      << "the Loading window keeps the normal frame";
}

// What the window asks for itself, set before it was mapped: a utility
// window whose Motif hints offer neither minimise nor maximise, in its
// functions and in its decorations.
TEST_F(NewUserFrame, AsksForAUtilityWindowWhoseMotifHintsOfferNeitherMinimiseNorMaximise) {
  EXPECT_THAT(Property(new_user_, "_NET_WM_WINDOW_TYPE"), HasSubstr("_NET_WM_WINDOW_TYPE_UTILITY"));

  // flags, functions, decorations, input mode, status
  const std::string motif = Property(new_user_, "_MOTIF_WM_HINTS");
  std::vector<unsigned long> fields;
  for (size_t at = motif.find(" = "); at != std::string::npos; at = motif.find(", ", at + 1)) {
    fields.push_back(std::stoul(motif.substr(at + 2), nullptr, 16));
  }
  ASSERT_GE(fields.size(), 3u) << motif;
  constexpr unsigned long kFunctionsAndDecorationsGiven = 0x1 | 0x2;
  constexpr unsigned long kAll = 0x1;  // would mean: all but the ones given
  constexpr unsigned long kFunctionMinimize = 0x8, kFunctionMaximize = 0x10, kFunctionClose = 0x20;
  constexpr unsigned long kDecorationMinimize = 0x20, kDecorationMaximize = 0x40;
  EXPECT_EQ(fields[0] & kFunctionsAndDecorationsGiven, kFunctionsAndDecorationsGiven) << motif;
  EXPECT_EQ(fields[1] & (kAll | kFunctionMinimize | kFunctionMaximize | kFunctionClose),
            kFunctionClose)
      << motif;
  EXPECT_EQ(fields[2] & (kAll | kDecorationMinimize | kDecorationMaximize), 0u) << motif;
}

TEST_F(NewUserFrame, MinimisingItTakesTheLoadingWindowAlongAndRestoringBringsBoth) {
  ASSERT_TRUE(WaitFor([&] { return Shown("New User") && Shown("Loading"); }));
  server_.Xdotool({"windowminimize", new_user_});
  EXPECT_TRUE(WaitFor([&] { return !Shown("New User") && !Shown("Loading"); }))
      << "the main window's minimise is the application's";

  server_.Xdotool({"windowactivate", new_user_});
  EXPECT_TRUE(WaitFor([&] { return Shown("New User") && Shown("Loading"); }))
      << "the Loading window stays minimised";

  // The Loading window is not the main window: minimised, it goes alone.
  server_.Xdotool({"windowminimize", loading_});
  EXPECT_TRUE(WaitFor([&] { return !Shown("Loading"); }));
  EXPECT_TRUE(Shown("New User"));
}

}  // namespace
