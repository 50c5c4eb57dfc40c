// The launcher's windows as a screen reader sees them on Linux: through
// AT-SPI, on a D-Bus session of the test's own (dbus-run-session) with the
// accessibility bus it starts, on an X server of the test's own. On a first
// start every control of the New User window has a name and its role, the
// count field is a spin button labelled by "Number of Programs" with its
// value and range, and both windows say what they are, named by their
// captions. A step of the count field is announced to the screen reader.

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

/// What accessible_tree.py prints of a first start, with `options` after its arguments.
Finished SeenByAScreenReader(const std::vector<std::string>& options = {}) {
  XServer server;
  LauncherCopy copy;
  std::vector<std::string> command{"dbus-run-session",      "--",          "/usr/bin/python3",
                                   TOLVANE_ACCESSIBLE_TREE, copy.launcher, "9"};
  command.insert(command.end(), options.begin(), options.end());
  return RunToEnd(command, server.ClientEnvironment({"QT_QPA_PLATFORM=xcb"}));
}

/// The tree: what follows what the session's daemons say.
std::string Tree(const Finished& seen) {
  size_t start = seen.output.find("application|");
  return start == std::string::npos ? "" : seen.output.substr(start);
}

TEST(AccessibleWindows, EveryControlOfTheFirstStartHasANameAndItsRole) {
  Finished seen = SeenByAScreenReader();
  ASSERT_EQ(seen.exit_code, 0) << seen.output;
  EXPECT_EQ(Tree(seen), kFirstStart);
}

TEST(AccessibleWindows, AStepOfTheCountFieldIsAnnouncedToTheScreenReader) {
  Finished seen = SeenByAScreenReader({"--step"});
  ASSERT_EQ(seen.exit_code, 0) << seen.output;
  EXPECT_EQ(Tree(seen),
            std::string(kFirstStart) + "spin button|Number of Programs|announces a new value\n");
}

}  // namespace
