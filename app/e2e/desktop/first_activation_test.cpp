// The New User window's first activation on a real X server, with and
// without a window manager: the user clicks the window, which has been
// behind the Loading window since the start, and types a command; it
// replaces "Program 1", since the first activation selected it. Enter
// confirms, and the settings file shows what the first box held.

#include <gtest/gtest.h>

#include "app/e2e/desktop/test_desktop.h"

namespace {

using std::chrono::seconds;

// Each state is waited for, up to a bound that a busy machine keeps to.
constexpr seconds kBound{60};

class FirstActivation : public ::testing::TestWithParam<bool> {};

TEST_P(FirstActivation, SelectsProgramOneSoThatTypingReplacesIt) {
  bool window_manager = GetParam();
  XServer server(window_manager);
  LauncherCopy copy;
  Process launcher({copy.launcher}, server.ClientEnvironment({"QT_QPA_PLATFORM=xcb"}),
                   copy.folder.File("output"));
  // On screen both, before the click.
  std::string new_user = server.FindWindow("New User", true);
  std::string loading = server.FindWindow("Loading", true);
  ASSERT_FALSE(new_user.empty() || loading.empty())
      << TempDir::ReadFile(copy.folder.File("output"));
  auto focus = [&] { return server.Xdotool({"getwindowfocus"}).output; };
  ASSERT_TRUE(WaitFor([&] { return focus() == loading + "\n"; }, kBound))
      << "the start ends on Loading";

  // A click on the window between its edit boxes, where no control is.
  server.Xdotool({"mousemove", "--window", new_user, "160", "90", "click", "1"});
  ASSERT_TRUE(WaitFor([&] { return focus() == new_user + "\n"; }, kBound));
  server.Xdotool({"type", "--delay", "10", "/opt/x"});
  server.Xdotool({"key", "Return"});

  // OK writes the boxes one by one: wait for the later of the two read here.
  ASSERT_TRUE(WaitFor([&] { return copy.Setting("Programs", "1") != "<missing>"; }, kBound));
  EXPECT_EQ(copy.Setting("Programs", "0"), "/opt/x");
  EXPECT_EQ(copy.Setting("Programs", "1"), "Program 2");
}

INSTANTIATE_TEST_SUITE_P(XServers, FirstActivation, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "WithOpenbox" : "WithoutWindowManager";
                         });

// The same by keyboard alone, under a window manager: from the Loading
// window, Alt+Tab, or Alt+F4 closing it, brings the focus to Edit1.
class FirstActivationByKeyboard : public ::testing::TestWithParam<const char*> {};

TEST_P(FirstActivationByKeyboard, ReachesEdit1FromTheLoadingWindow) {
  XServer server(true);
  LauncherCopy copy;
  Process launcher({copy.launcher}, server.ClientEnvironment({"QT_QPA_PLATFORM=xcb"}),
                   copy.folder.File("output"));
  std::string new_user = server.FindWindow("New User", true);
  std::string loading = server.FindWindow("Loading", true);
  ASSERT_FALSE(new_user.empty() || loading.empty())
      << TempDir::ReadFile(copy.folder.File("output"));
  auto focus = [&] { return server.Xdotool({"getwindowfocus"}).output; };
  ASSERT_TRUE(WaitFor([&] { return focus() == loading + "\n"; }, kBound));

  server.Xdotool({"key", GetParam()});
  ASSERT_TRUE(WaitFor([&] { return focus() == new_user + "\n"; }, kBound));
  server.Xdotool({"type", "--delay", "10", "/opt/y"});
  server.Xdotool({"key", "Return"});

  ASSERT_TRUE(WaitFor([&] { return copy.Setting("Programs", "1") != "<missing>"; }, kBound));
  EXPECT_EQ(copy.Setting("Programs", "0"), "/opt/y");
  EXPECT_EQ(copy.Setting("Programs", "1"), "Program 2");
}

INSTANTIATE_TEST_SUITE_P(Keys, FirstActivationByKeyboard, ::testing::Values("alt+Tab", "alt+F4"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param) == "alt+Tab" ? "AltTab" : "AltF4";
                         });

}  // namespace
