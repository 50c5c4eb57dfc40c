// The built launcher as a process: copied with its settings file into a
// folder of its own, started as a user would, on Qt's offscreen platform.
// Windows are driven by the test plugin (driver_plugin_qt.cpp); days pass
// under faketime.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include "app/e2e/launcher_environment_posix.h"
#include "app/e2e/launcher_exit.h"
#include "app/e2e/settings_text.h"
#include "app/e2e/started_programs_posix.h"
#include "settings/testing/temp_dir.h"

// Starts the built launcher as a child process and judges it by what it leaves behind: its exit
// code, its error output, the settings file, the log of message boxes and the records of the
// programs it started. Run puts together the command, the environment and the optional script, and
// Spawn forks, waits and collects the result. All paths lie in the fixture's folder, so several
// runs within one test share the settings file, which is how a later start sees what an earlier
// one wrote. Programs may outlive the launcher, so their starts are counted through Starts, which
// waits for them first.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Only 21 hours lie between the two times, so a rotation that moves on the second day goes by the
// calendar date and not by a full 24 hours.
constexpr const char* kDay1 = "2030-01-02 12:00:00";
constexpr const char* kDay2 = "2030-01-03 09:00:00";

struct Outcome {
  int exit_code = -1;  // -1: did not end by itself
  std::string standard_error;
};

// The value of a key in INI text, or "<missing>".
std::string IniValue(const std::string& text, const std::string& section, const std::string& key) {
  return Lookup(text, section, key).value_or("<missing>");
}

// Counts line ends, not lines: the recorder finishes each start's line with one, so the count
// equals the starts.
size_t LineCount(const std::string& file) {
  std::string text = TempDir::ReadFile(file);
  return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

class LauncherProcessTest : public ::testing::Test {
 protected:
  // The recorder names its log after its own executable, so two copies under different names keep
  // separate records. A failed copy throws, which fails the test before its body runs.
  LauncherProcessTest() {
    fs::copy_file(TOLVANE_LAUNCHER, launcher);
    fs::copy_file(TOLVANE_RECORDER, first);
    fs::copy_file(TOLVANE_RECORDER, second);
  }

  void WriteSettings(const std::string& text) { TempDir::WriteFile(settings, text); }
  std::string Setting(const std::string& section, const std::string& key) {
    return IniValue(TempDir::ReadFile(settings), section, key);
  }
  // Total is the index of the last slot, not a count: 1 here means slots 0 and 1. There is no Next
  // section, so the first run has to begin at slot 0.
  void SetUpDone() {
    WriteSettings("[First]\nFirst=No\n[Programs]\nTotal=1\n0=" + first + "\n1=" + second + "\n");
  }
  /// How many times `program` has started, once the launcher has ended and
  /// the starts it made have written their records.
  size_t Starts(const std::string& program) {
    // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that returns a
    // value; the count is still returned after a failed wait.
    EXPECT_TRUE(WaitUntilNoneRuns({program})) << program << " runs on";
    return LineCount(program + ".log");
  }

  /// Runs the launcher on `day` (faketime), under `user_prefix` (e.g.
  /// setpriv), with the test plugin playing `script` when given.
  Outcome Run(const char* day, const std::string& script = "",
              std::vector<std::string> user_prefix = {}, bool display = true) {
    const std::vector<std::string> command = OnDay(day, user_prefix, {launcher});

    std::vector<std::string> environment = LauncherEnvironmentWithoutDisplay();
    // A script needs a display as well, since the path on which Qt finds the test plugin is added
    // only here.
    if (display) {
      environment.push_back("QT_QPA_PLATFORM=offscreen");
      environment.push_back(std::string("QT_PLUGIN_PATH=") + TOLVANE_PLUGIN_PATH);
    }
    if (!script.empty()) {
      fs::create_directories(driver_folder);
      // The launcher may run as another user through user_prefix, and the plugin inside it must
      // create its log here; it drops its lines silently when it cannot open the file.
      fs::permissions(driver_folder, fs::perms::all);
      std::string script_file = driver_folder + "/script";
      TempDir::WriteFile(script_file, script);
      environment.push_back("QT_QPA_GENERIC_PLUGINS=tolvanedriver:" + script_file);
    }
    return Spawn(command, environment);
  }

  Outcome Spawn(const std::vector<std::string>& command,
                const std::vector<std::string>& environment) {
    std::string error_file = folder.File("stderr.txt");
    pid_t child = fork();
    if (child == 0) {
      // A group of its own, so that a launcher that never ends is ended
      // with whatever started it (faketime's wrapper runs it as its child).
      setpgid(0, 0);
      // These arrays only point into the strings of command and environment, which stay alive
      // until the exec. Both need a closing null pointer.
      std::vector<char*> argv, envp;
      for (const std::string& a : command) argv.push_back(const_cast<char*>(a.c_str()));
      for (const std::string& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
      argv.push_back(nullptr);
      envp.push_back(nullptr);
      // _exit leaves out the exit handlers and stdio buffers inherited from the test process. The
      // caller sees 126 when the error output could not be redirected and 127 when the program
      // could not be executed.
      if (!freopen(error_file.c_str(), "w", stderr)) _exit(126);
      // Must come before execvp, which hands this environment on and also takes from it the PATH
      // used to look up names without a slash, such as setpriv.
      environ = envp.data();
      execvp(argv[0], argv.data());
      _exit(127);
    }
    Outcome outcome;
    int status = 0;
    // A launcher that waits for a user nobody plays is ended after a minute.
    for (int i = 0; i < 3000; ++i) {
      if (waitpid(child, &status, WNOHANG) == child) {
        // A death by signal becomes 128 plus its number, for example 139 for signal 11, so it
        // stays distinct from the -1 of a launcher that had to be ended.
        outcome.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (outcome.exit_code == -1) {
      // The negative id addresses the whole process group. The waitpid after it only reaps the
      // child; exit_code stays -1.
      kill(-child, SIGKILL);
      waitpid(child, &status, 0);
    }
    outcome.standard_error = TempDir::ReadFile(error_file);
    return outcome;
  }

  // The plugin appends, so this holds the boxes of all scripted runs of the test so far.
  std::string Boxes() { return TempDir::ReadFile(driver_folder + "/script.log"); }
  /// Whether a start ended with `expected`; if not, says why.
  ::testing::AssertionResult Ended(const Outcome& outcome, int expected = 0) const {
    return LauncherEndedWith(expected, outcome.exit_code, outcome.standard_error, settings);
  }

  // Must stay the first member: the paths below are initialised from it, in order of declaration.
  TempDir folder;
  std::string launcher = folder.File("tolvane-loader");
  std::string settings = folder.File("tolvane-loader.ini");
  std::string first = folder.File("first");
  std::string second = folder.File("second");
  std::string driver_folder = folder.File("driver");
};

TEST_F(LauncherProcessTest, OrdinaryStartsLaunchTheDueProgramAndRepeatItThatDay) {
  SetUpDone();
  ASSERT_TRUE(Ended(Run(kDay1))) << "ends by itself";
  EXPECT_EQ(Starts(first), 1u);
  EXPECT_EQ(TempDir::ReadFile(first + ".log"), "started with 0 arguments\n");
  EXPECT_EQ(Setting("Next", "Program"), "1");
  EXPECT_EQ(Setting("today", "program"), first);
  std::string tomorrow = Setting("Next", "Date");

  ASSERT_TRUE(Ended(Run(kDay1)));
  EXPECT_EQ(Starts(first), 2u) << "a later start that day repeats today's program";
  EXPECT_EQ(Setting("Next", "Program"), "1");
  EXPECT_EQ(Setting("Next", "Date"), tomorrow);

  ASSERT_TRUE(Ended(Run(kDay2)));
  EXPECT_EQ(Starts(second), 1u) << "the next day's first start moves the rotation on";
  EXPECT_EQ(Starts(first), 2u);
  // Slot 1 was the last one (Total=1), so the rotation wraps round to 0.
  EXPECT_EQ(Setting("Next", "Program"), "0");
  EXPECT_NE(Setting("Next", "Date"), tomorrow);
}

TEST_F(LauncherProcessTest, AFirstStartOpensTheNewUserWindowAndOkWritesTheSettings) {
  Outcome outcome = Run(kDay1,
                        "wait frmMain\n"
                        "activate frmNewUser\n"
                        "wait frmNewUser\n"
                        "key SelectAll\n"
                        "type " +
                            first +
                            "\n"
                            "key Tab\nkey Tab\nkey Tab\nkey Tab\nkey Tab\n"
                            "type 1\n"
                            "key Tab\n"
                            "key Space\n"
                            "box\n");
  ASSERT_TRUE(Ended(outcome));
  // Compared exactly, spelling and double spaces included; the final 2 is the number of buttons.
  EXPECT_EQ(Boxes(),
            "Tolvane loader|You must now restart Quillfen Tolvane program loader.  This will "
            "start tommorow|2\n");
  EXPECT_EQ(Setting("First", "First"), "No");
  EXPECT_EQ(Setting("Next", "Program"), "0");
  // The 1 typed into the form is a number of programs and is stored as the last index, 0.
  EXPECT_EQ(Setting("Programs", "Total"), "0");
  EXPECT_EQ(Setting("Programs", "0"), first);
  EXPECT_EQ(Setting("Programs", "1"), "<missing>");
  EXPECT_NE(Setting("Next", "Date"), "<missing>");
  EXPECT_FALSE(fs::exists(first + ".log")) << "nothing is launched on the first start";

  ASSERT_TRUE(Ended(Run(kDay2)));
  EXPECT_EQ(Starts(first), 1u) << "the next day starts slot 0, as the message says";
}

TEST_F(LauncherProcessTest, ClosingTheLoadingWindowKeepsSetupOpenAndEscEndsWritingNothing) {
  Outcome outcome = Run(kDay1,
                        "wait frmMain\n"
                        "close frmMain\n"
                        "activate frmNewUser\n"
                        "wait frmNewUser\n"
                        "key Escape\n");
  ASSERT_TRUE(Ended(outcome));
  EXPECT_EQ(Setting("First", "First"), "<missing>");
  EXPECT_EQ(Setting("Programs", "Total"), "<missing>");
  EXPECT_NE(Setting("Next", "Date"), "<missing>") << "the decision set it to tomorrow";
  // The plugin creates its log only when it has something to log.
  EXPECT_EQ(Boxes(), "");
}

TEST_F(LauncherProcessTest, AStartAfterACancelledFirstStartThatDayKeepsTheNewUserWindowForUse) {
  Outcome cancelled =
      Run(kDay1, "wait frmMain\nactivate frmNewUser\nwait frmNewUser\nkey Escape\n");
  ASSERT_EQ(cancelled.exit_code, 0) << cancelled.standard_error;
  std::string tomorrow = Setting("Next", "Date");
  ASSERT_NE(tomorrow, "<missing>");

  Outcome again = Run(kDay1,
                      "wait frmMain\n"
                      "activate frmNewUser\n"
                      "wait frmNewUser\n"
                      "key SelectAll\n"
                      "type " +
                          first +
                          "\n"
                          "key Return\n"
                          "box\n");
  ASSERT_EQ(again.exit_code, 0) << again.standard_error;
  EXPECT_THAT(Boxes(), StartsWith("Tolvane loader|You must now restart"));
  EXPECT_EQ(Setting("First", "First"), "No");
  // This script leaves the number of programs alone, so the form's own five slots are stored as
  // last index 4.
  EXPECT_EQ(Setting("Programs", "Total"), "4");
  EXPECT_EQ(Setting("Programs", "0"), first);
  EXPECT_EQ(Setting("Next", "Date"), tomorrow) << "the repeat start wrote tomorrow again";
  EXPECT_EQ(Setting("today", "program"), "<missing>");
}

TEST_F(LauncherProcessTest, AFailedWriteIsShownAndTheLoadingWindowEndsTheLauncher) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to start the launcher as another user";
  SetUpDone();
  // The box comes first in the script because "wait" does not succeed while a modal box is up.
  // Clearing the groups keeps the test's own group memberships from granting write access.
  Outcome outcome = Run(kDay1, "box\nwait frmMain\nclose frmMain\n",
                        {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
  ASSERT_TRUE(Ended(outcome));
  EXPECT_EQ(Boxes(), "Tolvane Loader|Unable to write to " + settings + ".|1\n");
  EXPECT_FALSE(fs::exists(first + ".log")) << "the decision stopped before the launch";
}

TEST_F(LauncherProcessTest, WithoutADisplayItSaysSoOnOneLineAndEndsWithOne) {
  SetUpDone();
  Outcome outcome = Run(nullptr, "", {}, false);
  EXPECT_TRUE(Ended(outcome, 1));
  EXPECT_THAT(outcome.standard_error, StartsWith("tolvane-loader: "));
  // Exactly one line end, so any further diagnostic line fails the test.
  EXPECT_EQ(std::count(outcome.standard_error.begin(), outcome.standard_error.end(), '\n'), 1);
  EXPECT_EQ(Setting("Next", "Date"), "<missing>") << "nothing ran";
}

}  // namespace
