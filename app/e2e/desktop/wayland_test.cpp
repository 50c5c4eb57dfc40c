// The built launcher as a Wayland client of a headless compositor (weston),
// with no X server at all: an ordinary start launches its program and ends,
// a first start opens the New User window and Cancel ends the launcher.

#include <gtest/gtest.h>

#include <cstdlib>

#include "app/e2e/desktop/test_desktop.h"
#include "app/e2e/launcher_exit.h"

namespace {

using std::chrono::seconds;

class WaylandStart : public ::testing::Test {
 protected:
  Environment ClientEnvironment(Environment extra = {}) {
    extra.push_back("QT_QPA_PLATFORM=wayland");
    // Under the sanitizer build: Qt's Wayland plugin leaves allocations of
    // libwayland-client behind at exit, and is unloaded before they can be
    // named. The launcher's own leaks are checked by every other test.
    const char* asan = std::getenv("ASAN_OPTIONS");
    extra.push_back(std::string("ASAN_OPTIONS=") + (asan ? std::string(asan) + ":" : "") +
                    "detect_leaks=0");
    return compositor.ClientEnvironment(extra);
  }
  int Start(const Environment& extra = {}) {
    Process started({copy.launcher}, ClientEnvironment(extra), copy.folder.File("output"));
    return started.Wait(seconds(30));
  }
  std::string Output() { return TempDir::ReadFile(copy.folder.File("output")); }

  WaylandCompositor compositor;
  LauncherCopy copy;
};

TEST_F(WaylandStart, AnOrdinaryStartLaunchesTheDueProgramAndEndsWithZero) {
  copy.WriteSettings("[First]\nFirst=No\n[Programs]\nTotal=0\n0=" + copy.Recorder("due") + "\n");
  ASSERT_TRUE(LauncherEndedWith(0, Start(), Output(), copy.settings)) << compositor.Log();
  EXPECT_EQ(copy.Starts("due", 1), 1u);
  EXPECT_EQ(copy.Setting("Next", "Program"), "0");
}

TEST_F(WaylandStart, AFirstStartOpensTheNewUserWindowAndCancelEndsTheLauncher) {
  const int exit_code = Start(copy.Driver("visible frmMain\nvisible frmNewUser\nclick BitBtn2\n"));
  ASSERT_TRUE(LauncherEndedWith(0, exit_code, Output(), copy.settings)) << compositor.Log();
  EXPECT_EQ(copy.Setting("First", "First"), "<missing>") << "Cancel writes nothing";
  EXPECT_NE(copy.Setting("Next", "Date"), "<missing>") << "the decision set it to tomorrow";
}

}  // namespace
