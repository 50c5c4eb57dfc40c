// The launcher's windows as a screen reader sees them on Linux: through
// AT-SPI, on a D-Bus session of the test's own (dbus-run-session) with the
// accessibility bus it starts, on an X server of the test's own. On a first
// start every control of the New User window has a name and its role, the
// count field is a spin button labelled by "Number of Programs" with its
// value and range, and both windows say what they are, named by their
// captions.

#include <gtest/gtest.h>

#include "app/e2e/desktop/test_desktop.h"

namespace {

// The accessible objects, each on a line: role|name|value|labelled by.
constexpr const char* kFirstStart = R"(application|tolvane-loader
  dialog|New User
    text|Command of program 1
    text|Command of program 2
    text|Command of program 3
    text|Command of program 4
    text|Command of program 5
    spin button|Number of Programs|value 5 of 1 to 5|labelled by Number of Programs
      push button|Up
      push button|Down
    label|Number of Programs
    push button|OK
    push button|Cancel
  frame|Loading
)";

TEST(AccessibleWindows, EveryControlOfTheFirstStartHasANameAndItsRole) {
  XServer server;
  LauncherCopy copy;
  Finished tree = RunToEnd(
      {"dbus-run-session", "--", "/usr/bin/python3", TOLVANE_ACCESSIBLE_TREE, copy.launcher, "9"},
      server.ClientEnvironment({"QT_QPA_PLATFORM=xcb"}));
  ASSERT_EQ(tree.exit_code, 0) << tree.output;
  // What the session's daemons say goes first; the tree is what follows.
  std::string shown = tree.output.substr(tree.output.find("application|"));
  EXPECT_EQ(shown, kFirstStart);
}

}  // namespace
