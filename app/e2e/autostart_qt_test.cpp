// The start at login on Linux, as a user turns it on and off: the built
// launcher in a folder of its own, a home folder of the test's own, the
// entry checked by desktop-file-validate and started as a desktop starts
// it (gio launch); the entry is the one that the install writes; another
// program's entry stays as it is; a folder that cannot be written fails
// with a clear line and exit code 1; the settings file is never touched.

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "app/e2e/launcher_environment_posix.h"
#include "app/e2e/launcher_outcome_posix.h"
#include "settings/testing/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// Gives 0 for a path that cannot be looked up, so two missing files would compare equal and
// existence needs a check of its own. A file put in place by a rename has another inode than the
// one it replaces, which shows a rewrite even when the bytes are the same.
ino_t Inode(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 ? status.st_ino : 0;
}

// GoogleTest builds a new fixture for each test. A test calls PlaceLauncher first, because
// `launcher` is empty until then and Run would have no program to start. Run puts the command line
// and the environment together and hands both to Spawn, which does the waiting and collecting;
// tests call Spawn directly for other programs or for an environment that Run cannot express.
class AutostartTest : public ::testing::Test {
 protected:
  // Makes the home folder but no .config in it, so the launcher has to make the folders of the
  // entry itself. The test of refused values also relies on this when it checks that .config is
  // still absent.
  AutostartTest() { fs::create_directories(home); }

  /// Puts the launcher at `folder_name`/tolvane-loader in the test's folder.
  void PlaceLauncher(const std::string& folder_name) {
    launcher_folder = folder.File(folder_name);
    launcher = launcher_folder + "/tolvane-loader";
    settings = launcher_folder + "/tolvane-loader.ini";
    fs::create_directories(launcher_folder);
    // A real copy and not a link: the launcher's own path is what the expected texts name, and one
    // test later overwrites this file, which must not reach the built program.
    fs::copy_file(TOLVANE_LAUNCHER, launcher, fs::copy_options::overwrite_existing);
  }

  /// The environment of a user whose home is the test's; `extra` is added.
  std::vector<std::string> Environment(const std::vector<std::string>& extra = {}) {
    std::vector<std::string> environment = LauncherEnvironmentWithoutDisplay();
    std::erase_if(environment, [](const std::string& variable) {
      for (const char* name : {"HOME=", "XDG_CONFIG_HOME=", "XDG_DATA_HOME=", "LC_", "LANG="}) {
        // rfind with position 0 can match only at the start, so this is a prefix test. "LC_"
        // therefore takes out the whole family, LC_ALL and LC_MESSAGES included, while "HOME="
        // leaves a variable such as HOMEPAGE alone.
        if (variable.rfind(name, 0) == 0) return true;
      }
      return false;
    });
    // The tests compare with English system texts such as "Permission denied", which another
    // locale could translate.
    environment.push_back("LC_ALL=C");
    environment.push_back("HOME=" + home);
    // Appended, not merged: a variable that is still in the list would then stand there twice.
    // XDG_CONFIG_HOME was taken out above, so a test can pass it here; HOME cannot be changed this
    // way, only through `home`.
    environment.insert(environment.end(), extra.begin(), extra.end());
    return environment;
  }

  // Runs one command to its end. Its output goes to two files instead of pipes, so a child that
  // writes a lot never blocks on an unread pipe. Both files are truncated and used again by the
  // next call, so calls must not overlap.
  Outcome Spawn(const std::vector<std::string>& command,
                const std::vector<std::string>& environment) {
    std::string output_file = folder.File("stdout.txt");
    std::string error_file = folder.File("stderr.txt");
    // These arrays hold bare pointers into the strings of `command` and `environment`, which the
    // caller keeps alive during the call. The const_cast only satisfies the parameter type of
    // posix_spawnp, which does not change the strings.
    std::vector<char*> argv, envp;
    for (const std::string& a : command) argv.push_back(const_cast<char*>(a.c_str()));
    for (const std::string& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
    // Both arrays must end in a null pointer; that is how the new process finds their length.
    argv.push_back(nullptr);
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // A child that reads its standard input gets end of file at once instead of waiting on the
    // terminal of the test run.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, output_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0666);
    posix_spawn_file_actions_addopen(&actions, 2, error_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0666);
    pid_t child = -1;
    // A name without a slash, such as gio or sh, is looked up on PATH; the launcher is given by
    // its full path and is not searched for. The result is an error number, not -1 with errno.
    int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    Outcome outcome;
    // With no child started, `child` may still be -1, and waitpid would take that as any child of
    // this process.
    if (spawned != 0) return outcome;
    int status = 0;
    waitpid(child, &status, 0);
    // A child killed by a signal gets the shell's form of exit code: signal 11 gives 139. That
    // cannot be mistaken for the 0, 1 or 2 that the tests expect.
    outcome.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    outcome.output = TempDir::ReadFile(output_file);
    outcome.errors = TempDir::ReadFile(error_file);
    return outcome;
  }

  /// The launcher with `arguments`, as the test's user (`as_user`: a prefix
  /// such as setpriv), with `extra` environment.
  Outcome Run(const std::vector<std::string>& arguments, const std::vector<std::string>& extra = {},
              const std::vector<std::string>& as_user = {}) {
    // The prefix comes first because it is the program that gets started, and it then starts the
    // launcher: setpriv, its options, the launcher's path, --autostart, on.
    std::vector<std::string> command = as_user;
    command.push_back(launcher);
    command.insert(command.end(), arguments.begin(), arguments.end());
    return Spawn(command, Environment(extra));
  }

  // Only standard output is kept; a test that needs the exit code or the errors calls Run or
  // Spawn.
  std::string Status() { return Run({"--status"}).output; }
  std::string StatusJson() { return Run({"--status", "--json"}).output; }

  // Must stay ahead of `home` and `entry`: members are initialized in the order of declaration,
  // and both are built from it.
  TempDir folder;
  std::string home = folder.File("home");
  // The place used when XDG_CONFIG_HOME is not set. It is worked out once, so a test that changes
  // `home` has to set `entry` again as well.
  std::string entry = home + "/.config/autostart/tolvane-loader.desktop";
  std::string launcher_folder, launcher, settings;
};

// ------------------------------------------------------ on, off, status

class AutostartInFolder : public AutostartTest,
                          public ::testing::WithParamInterface<const char*> {};

// Goes through the states in order, each step resting on the one before: on, on again, off, off
// again. Asking for the state that already holds succeeds with exit code 0 and says so in a text
// of its own.
TEST_P(AutostartInFolder, OnWritesAValidEntryThatStartsThisLauncherAndOffRemovesIt) {
  PlaceLauncher(GetParam());

  Outcome on = Run({"--autostart", "on"});
  ASSERT_EQ(on.exit_code, 0) << on.errors;
  EXPECT_EQ(on.output,
            "Tolvane Loader starts at login from now on: " + entry + " starts " + launcher + "\n");
  EXPECT_EQ(on.errors, "");
  ASSERT_TRUE(fs::exists(entry));
  EXPECT_EQ(fs::status(entry).permissions() & fs::perms::owner_write, fs::perms::owner_write);
  Outcome valid = Spawn({"desktop-file-validate", entry}, Environment());
  EXPECT_EQ(valid.exit_code, 0) << valid.output << valid.errors;
  EXPECT_THAT(Status(), HasSubstr("\nStart at login: on, from " + entry + "\n"));
  // The match stops at the end of the entry's path. That path lies under `home`, not under the
  // folder named by the parameter, so quotes or backslashes in the parameter need no JSON escapes
  // here.
  EXPECT_THAT(StatusJson(), HasSubstr(",\"start_at_login\":{\"on\":true,\"entry\":\"" + entry));

  // On twice: the same entry, not written again.
  const std::string written = TempDir::ReadFile(entry);
  // Equal bytes alone would not show whether the second run replaced the file by an identical one.
  const ino_t inode = Inode(entry);
  Outcome again = Run({"--autostart", "on"});
  EXPECT_EQ(again.exit_code, 0);
  EXPECT_EQ(again.output, "Tolvane Loader already starts at login: " + entry + "\n");
  EXPECT_TRUE(TempDir::ReadFile(entry) == written);
  EXPECT_EQ(Inode(entry), inode);

  Outcome off = Run({"--autostart", "off"});
  EXPECT_EQ(off.exit_code, 0);
  EXPECT_EQ(off.output, "Tolvane Loader no longer starts at login: " + entry + " removed\n");
  EXPECT_FALSE(fs::exists(entry));
  EXPECT_THAT(Status(), HasSubstr("\nStart at login: off (--autostart on turns it on)\n"));
  EXPECT_THAT(StatusJson(), HasSubstr(",\"start_at_login\":{\"on\":false,\"entry\":null"));

  Outcome none = Run({"--autostart", "off"});
  EXPECT_EQ(none.exit_code, 0);
  EXPECT_EQ(none.output, "Tolvane Loader does not start at login: there is no " + entry + "\n");
  EXPECT_FALSE(fs::exists(settings)) << "the settings file is never touched";
}

TEST_P(AutostartInFolder, TheEntryStartsThisVeryFileAsADesktopStartsIt) {
  // GLib looks for the program before it undoes the "%%" of a "%" (which
  // desktop-file-validate rightly asks for): such a path it does not start.
  if (std::string(GetParam()).find('%') != std::string::npos) GTEST_SKIP() << "GLib";
  PlaceLauncher(GetParam());
  // Has to run while the launcher is still at this path, because the next copy puts another
  // program there under the same name.
  ASSERT_EQ(Run({"--autostart", "on"}).exit_code, 0);
  // The file the entry names becomes a recorder of its starts.
  fs::copy_file(TOLVANE_RECORDER, launcher, fs::copy_options::overwrite_existing);
  // The command can return before the program it launched has done its work, so the log file is
  // waited for and not checked once.
  Outcome launched = Spawn({"gio", "launch", entry}, Environment());
  ASSERT_EQ(launched.exit_code, 0) << launched.errors;
  EXPECT_TRUE(WaitFor([&] { return fs::exists(launcher + ".log"); }));
}

// Blanks, "%", quotes and the characters a shell would take.
INSTANTIATE_TEST_SUITE_P(Folders, AutostartInFolder,
                         ::testing::Values("plain", "my programs", "100% it's \"mine\"",
                                           "it's \"mine\"", "a$b`c\\d;e&f(g)*?#~<>|[h]"));

// ------------------------------------------- the entry the install writes

struct InstallCase {
  const char* name;
  bool archive;  // the archive's install.sh, else make install's script
};

class AutostartAfterInstall : public AutostartTest,
                              public ::testing::WithParamInterface<InstallCase> {
 protected:
  // Both ways install into the test's home, because Environment() reads `home` at the moment of
  // the call. A test that wants another home must set it before calling this.
  Outcome Install() {
    if (!GetParam().archive) {
      // The -D definitions stand before -P because cmake passes on to the script only those given
      // ahead of it.
      return Spawn({TOLVANE_CMAKE, "-DTOLVANE_ACTION=install",
                    std::string("-DTOLVANE_LAUNCHER=") + TOLVANE_LAUNCHER,
                    std::string("-DTOLVANE_RESOURCES=") + TOLVANE_SOURCE_DIR + "/resources", "-P",
                    std::string(TOLVANE_SOURCE_DIR) + "/cmake/UserInstall.cmake"},
                   Environment());
    }
    // The archive's folder: install.sh beside the launcher and the entry.
    const std::string unpacked = folder.File("unpacked");
    // The icon folder is there but holds no file; the test looks only at the entry and the
    // launcher.
    fs::create_directories(unpacked + "/icons/hicolor");
    fs::copy_file(std::string(TOLVANE_SOURCE_DIR) + "/packaging/install.sh",
                  unpacked + "/install.sh");
    fs::copy_file(TOLVANE_LAUNCHER, unpacked + "/tolvane-loader");
    fs::copy_file(std::string(TOLVANE_SOURCE_DIR) + "/resources/tolvane-loader.desktop",
                  unpacked + "/tolvane-loader.desktop");
    // Given to sh as an argument, the script needs no execute permission.
    return Spawn({"sh", unpacked + "/install.sh"}, Environment());
  }
};

TEST_P(AutostartAfterInstall, OffRemovesTheInstallsEntryAndOnWritesItAgainByteForByte) {
  // A home folder whose path asks for quoting.
  home = folder.File("the home of 100% \"me\"");
  entry = home + "/.config/autostart/tolvane-loader.desktop";
  fs::create_directories(home);
  Outcome installed = Install();
  ASSERT_EQ(installed.exit_code, 0) << installed.output << installed.errors;
  ASSERT_TRUE(fs::exists(entry));
  const std::string install_entry = TempDir::ReadFile(entry);
  // Set by hand, as PlaceLauncher is not used here: Status() then runs the installed file itself.
  launcher = home + "/.local/share/tolvane-loader/tolvane-loader";
  EXPECT_THAT(Status(), HasSubstr("\nStart at login: on, from " + entry + "\n"));

  // Through the command's link, as a user types it.
  std::vector<std::string> command = {home + "/.local/bin/tolvane-loader", "--autostart", "off"};
  Outcome off = Spawn(command, Environment());
  EXPECT_EQ(off.exit_code, 0) << off.errors;
  EXPECT_FALSE(fs::exists(entry)) << off.output;

  // The last element is the value of --autostart, so the same command now asks for the opposite.
  command.back() = "on";
  Outcome on = Spawn(command, Environment());
  EXPECT_EQ(on.exit_code, 0) << on.errors;
  EXPECT_TRUE(TempDir::ReadFile(entry) == install_entry) << TempDir::ReadFile(entry);
}

INSTANTIATE_TEST_SUITE_P(Installs, AutostartAfterInstall,
                         ::testing::Values(InstallCase{"make install", false},
                                           InstallCase{"install.sh", true}));

// ---------------------------------------------- what is not the launcher's

TEST_F(AutostartTest, AnotherProgramsEntryIsLeftAsItIs) {
  PlaceLauncher("mine");
  // The same program byte for byte, but at another path: whose entry it is depends on the file
  // that the entry starts, not on the entry's name or the program's contents.
  const std::string other_copy = folder.File("other/tolvane-loader");
  fs::create_directories(folder.File("other"));
  fs::copy_file(TOLVANE_LAUNCHER, other_copy);
  const std::string others_entry =
      "[Desktop Entry]\nType=Application\nName=Other copy\nExec=" + other_copy + "\n";
  // The reverse case: this entry does start the launcher under test, but under another file name,
  // so it neither counts as on nor is removed by off.
  const std::string neighbour = home + "/.config/autostart/neighbour.desktop";
  const std::string neighbours_entry =
      "[Desktop Entry]\nType=Application\nName=N\nExec=" + launcher + "\n";
  fs::create_directories(home + "/.config/autostart");
  TempDir::WriteFile(entry, others_entry);
  TempDir::WriteFile(neighbour, neighbours_entry);

  EXPECT_THAT(Status(), HasSubstr("\nStart at login: off for this launcher: " + entry +
                                  " starts \"" + other_copy + "\"\n"));
  // Turning on fails with exit code 1 because the wanted state cannot be reached without
  // overwriting the entry. Turning off below succeeds, since this launcher does not start at login
  // in any case.
  Outcome on = Run({"--autostart", "on"});
  EXPECT_EQ(on.exit_code, 1);
  EXPECT_EQ(on.output, "");
  EXPECT_EQ(on.errors, "tolvane-loader: " + entry + " starts \"" + other_copy +
                           "\", not this launcher (" + launcher +
                           "); it is left as it is: remove it to start this launcher at login "
                           "instead\n");
  Outcome off = Run({"--autostart", "off"});
  EXPECT_EQ(off.exit_code, 0);
  EXPECT_THAT(off.output, HasSubstr("not this launcher, and is left as it is\n"));
  EXPECT_TRUE(TempDir::ReadFile(entry) == others_entry);
  EXPECT_TRUE(TempDir::ReadFile(neighbour) == neighbours_entry) << "only its own name counts";
}

TEST_F(AutostartTest, AnEntryThatStartsNoProgramIsLeftAsItIs) {
  PlaceLauncher("mine");
  // An entry of type Link has a URL and no Exec line, so there is no program path to compare with
  // the launcher's.
  const std::string link_entry =
      "[Desktop Entry]\nType=Link\nName=Notes\nURL=file:///home/me/notes.txt\n";
  fs::create_directories(home + "/.config/autostart");
  TempDir::WriteFile(entry, link_entry);

  EXPECT_THAT(Status(), HasSubstr("\nStart at login: off for this launcher: " + entry +
                                  " starts no program\n"));
  Outcome on = Run({"--autostart", "on"});
  EXPECT_EQ(on.exit_code, 1);
  EXPECT_EQ(on.errors, "tolvane-loader: " + entry + " starts no program, not this launcher (" +
                           launcher +
                           "); it is left as it is: remove it to start this launcher at login "
                           "instead\n");
  Outcome off = Run({"--autostart", "off"});
  EXPECT_EQ(off.exit_code, 0);
  EXPECT_EQ(off.output, "Tolvane Loader does not start at login: " + entry +
                            " starts no program, not this launcher, and is left as it is\n");
  EXPECT_TRUE(TempDir::ReadFile(entry) == link_entry);
}

TEST_F(AutostartTest, AnEntrySwitchedOffInItIsOffAndOnSwitchesItOnAgain) {
  PlaceLauncher("mine");
  ASSERT_EQ(Run({"--autostart", "on"}).exit_code, 0);
  const std::string written = TempDir::ReadFile(entry);
  // As a desktop's session settings switch an entry off: in its own group.
  std::string switched_off = written;
  // Inserts right after the first line: with "[Desktop Entry]" there, the line break is at offset
  // 15 and the key goes in at 16. Added at the end of the file, the key could fall into a later
  // group, where it would not switch the entry off.
  switched_off.insert(switched_off.find('\n') + 1, "X-GNOME-Autostart-enabled=false\n");
  TempDir::WriteFile(entry, switched_off);
  EXPECT_THAT(Status(), HasSubstr("\nStart at login: off, switched off in " + entry));
  // A reader that has the old entry open, as a session starting up may
  // have, reads it whole: the new one takes its name in one step.
  std::ifstream reader(entry, std::ios::binary);
  ASSERT_EQ(Run({"--autostart", "on"}).exit_code, 0);
  EXPECT_TRUE(TempDir::ReadFile(entry) == written);
  // The stream was opened before the rewrite but is read only now. Had the file been truncated and
  // filled in place, the new bytes would show here; a rename leaves the old file whole for whoever
  // has it open.
  EXPECT_TRUE(std::string(std::istreambuf_iterator<char>(reader), {}) == switched_off);
  EXPECT_THAT(Status(), HasSubstr("\nStart at login: on, from "));
}

TEST_F(AutostartTest, AnEntryThatNamesThisFileOtherwiseIsItsOwnAndOnWritesItAgain) {
  PlaceLauncher("mine");
  ASSERT_EQ(Run({"--autostart", "on"}).exit_code, 0);
  const std::string written = TempDir::ReadFile(entry);
  // The entry's proper form is now kept in `written`; the cases below each begin with an entry of
  // their own.
  ASSERT_EQ(Run({"--autostart", "off"}).exit_code, 0);
  const std::string link_folder = folder.File("link");
  fs::create_directory_symlink(launcher_folder, link_folder);
  std::vector<std::string> on_path = Environment();
  // The old PATH goes first, so that the list holds one PATH and the bare name in the second case
  // can be found in the launcher's folder.
  std::erase_if(on_path, [](const std::string& variable) { return variable.starts_with("PATH="); });
  on_path.push_back("PATH=/usr/bin:" + launcher_folder);

  struct Case {
    const char* name;
    std::string exec;
  };
  const std::vector<Case> cases = {
      {"through a link to its folder", link_folder + "/tolvane-loader"},
      {"by its name, found on PATH", "tolvane-loader"},
  };
  for (const Case& row : cases) {
    // Does nothing when the folder exists, so each case can run it whatever the one before left
    // behind.
    fs::create_directories(home + "/.config/autostart");
    TempDir::WriteFile(entry,
                       "[Desktop Entry]\nType=Application\nName=Mine\nExec=" + row.exec + "\n");
    Outcome status = Spawn({launcher, "--status"}, on_path);
    EXPECT_THAT(status.output, HasSubstr("\nStart at login: on, from " + entry + "\n")) << row.name;
    Outcome on = Spawn({launcher, "--autostart", "on"}, on_path);
    EXPECT_EQ(on.exit_code, 0) << row.name << on.errors;
    // The answer is "from now on" and not "already starts", although status just said on: the
    // entry counts as the launcher's own, but its text is brought to the usual form.
    EXPECT_THAT(on.output, HasSubstr(" starts at login from now on: ")) << row.name;
    EXPECT_TRUE(TempDir::ReadFile(entry) == written) << row.name << ": written as --autostart does";
    // The run above has put the entry into its usual form, so the other spelling is written again;
    // otherwise off would be tried only on an entry that the launcher wrote itself.
    TempDir::WriteFile(entry,
                       "[Desktop Entry]\nType=Application\nName=Mine\nExec=" + row.exec + "\n");
    Outcome off = Spawn({launcher, "--autostart", "off"}, on_path);
    EXPECT_EQ(off.exit_code, 0) << row.name;
    EXPECT_FALSE(fs::exists(entry)) << row.name << ": " << off.output;
  }
}

// -------------------------------------------------- where the entry lies

TEST_F(AutostartTest, XdgConfigHomeNamesTheFolderWhereItIsAnAbsolutePath) {
  PlaceLauncher("mine");
  const std::string config = folder.File("config");
  ASSERT_EQ(Run({"--autostart", "on"}, {"XDG_CONFIG_HOME=" + config}).exit_code, 0);
  EXPECT_TRUE(fs::exists(config + "/autostart/tolvane-loader.desktop"));
  EXPECT_FALSE(fs::exists(entry));
  // The entry made under the absolute path is still there but plays no part: this run falls back
  // to .config in the home folder, which the check before showed to have no entry.
  ASSERT_EQ(Run({"--autostart", "on"}, {"XDG_CONFIG_HOME=relative/config"}).exit_code, 0);
  EXPECT_TRUE(fs::exists(entry)) << "a relative XDG_CONFIG_HOME counts for nothing";

  // Starts from the bare list and not from Environment(), which would add HOME again.
  std::vector<std::string> no_home = LauncherEnvironmentWithoutDisplay();
  std::erase_if(no_home, [](const std::string& variable) {
    return variable.rfind("HOME=", 0) == 0 || variable.rfind("XDG_CONFIG_HOME=", 0) == 0;
  });
  Outcome nowhere = Spawn({launcher, "--autostart", "on"}, no_home);
  EXPECT_EQ(nowhere.exit_code, 1);
  EXPECT_EQ(nowhere.errors,
            "tolvane-loader: cannot turn the start at login on: neither XDG_CONFIG_HOME nor "
            "HOME names a folder\n");
  Outcome status = Spawn({launcher, "--status"}, no_home);
  // Not knowing the folder is an answer for --status and no failure, while --autostart on, which
  // needs the folder, ends with 1.
  EXPECT_EQ(status.exit_code, 0);
  EXPECT_THAT(status.output, HasSubstr("\nStart at login: unknown (neither XDG_CONFIG_HOME"));
}

// ------------------------------------------------------------ failures

TEST_F(AutostartTest, AConfigFolderThatIsAFileFailsWithTheReason) {
  PlaceLauncher("mine");
  // A folder cannot be made below a plain file, not even by root, so this failure does not depend
  // on the user who runs the tests.
  TempDir::WriteFile(folder.File("config"), "a file, not a folder");
  Outcome on = Run({"--autostart", "on"}, {"XDG_CONFIG_HOME=" + folder.File("config")});
  EXPECT_EQ(on.exit_code, 1);
  EXPECT_EQ(on.output, "");
  EXPECT_THAT(on.errors, StartsWith("tolvane-loader: cannot turn the start at login on: cannot "
                                    "make the folder " +
                                    folder.File("config") + "/autostart: "));
  // Exactly one line break: the message is a single line, whatever reason the system gives at its
  // end.
  EXPECT_EQ(std::count(on.errors.begin(), on.errors.end(), '\n'), 1);
}

TEST_F(AutostartTest, AFolderThatCannotBeWrittenFailsAndKeepsWhatIsThere) {
  // Only root may switch to another user, and root itself passes over permission bits, so a plain
  // run as root would write the entry and show nothing.
  if (geteuid() != 0) GTEST_SKIP() << "needs root to start the launcher as another user";
  const std::vector<std::string> nobody = {"setpriv", "--reuid=65534", "--regid=65534",
                                           "--clear-groups"};
  PlaceLauncher("mine");
  const std::string autostart = home + "/.config/autostart";
  fs::create_directories(autostart);
  // Mode 755, set outright so that the umask has no say: the owner may write, while others may
  // enter and list the folder but change nothing in it.
  fs::permissions(autostart, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                 fs::perms::others_read | fs::perms::others_exec);

  // Spawn opens the output files before setpriv runs, still as root, so the other user needs no
  // right to write in the test's folder.
  Outcome on = Run({"--autostart", "on"}, {}, nobody);
  EXPECT_EQ(on.exit_code, 1);
  EXPECT_EQ(on.errors, "tolvane-loader: cannot turn the start at login on: cannot write " + entry +
                           ": Permission denied\n");
  EXPECT_FALSE(fs::exists(entry));
  // Looks at the whole folder and not just at the entry's name, so a half-made file under another
  // name would be found too.
  EXPECT_TRUE(fs::is_empty(autostart)) << "nothing left behind";

  ASSERT_EQ(Run({"--autostart", "on"}).exit_code, 0);  // as the folder's owner
  const std::string written = TempDir::ReadFile(entry);
  // Removing a file takes write permission on its folder, not on the file, so the same mode that
  // stopped the writing stops this.
  Outcome off = Run({"--autostart", "off"}, {}, nobody);
  EXPECT_EQ(off.exit_code, 1);
  EXPECT_EQ(off.errors, "tolvane-loader: cannot turn the start at login off: cannot remove " +
                            entry + ": Permission denied\n");
  EXPECT_TRUE(TempDir::ReadFile(entry) == written);
}

TEST_F(AutostartTest, ALauncherPathOfNoUtf8TextFailsAndWritesNothing) {
  // The byte FF occurs nowhere in valid UTF-8, yet a Linux file name may hold it, as it may hold
  // any byte except a slash and a zero byte.
  PlaceLauncher("not \xff utf-8");
  Outcome on = Run({"--autostart", "on"});
  EXPECT_EQ(on.exit_code, 1);
  EXPECT_EQ(on.output, "");
  EXPECT_THAT(on.errors, StartsWith("tolvane-loader: cannot turn the start at login on: "));
  EXPECT_THAT(on.errors, HasSubstr(" is no UTF-8 text, which a desktop entry cannot hold"));
  EXPECT_FALSE(fs::exists(entry));
}

TEST_F(AutostartTest, AValueItDoesNotTakeIsOneLineAndExitCodeTwo) {
  PlaceLauncher("mine");
  // No value at all, an unknown word, and the right word in capitals: the value is compared with
  // regard to case. Exit code 2 marks a command line that is not accepted, unlike the 1 of an
  // action that failed.
  for (std::vector<std::string> arguments :
       {std::vector<std::string>{"--autostart"}, {"--autostart", "yes"}, {"--autostart", "ON"}}) {
    Outcome answer = Run(arguments);
    EXPECT_EQ(answer.exit_code, 2) << arguments.back();
    EXPECT_EQ(answer.output, "");
    EXPECT_THAT(answer.errors, StartsWith("tolvane-loader: --autostart "));
    EXPECT_EQ(std::count(answer.errors.begin(), answer.errors.end(), '\n'), 1);
    EXPECT_THAT(answer.errors, Not(HasSubstr("Usage")));
  }
  // The refusal comes before any work on the disk: not even the folders that on would need have
  // been made.
  EXPECT_FALSE(fs::exists(home + "/.config"));
  EXPECT_FALSE(fs::exists(settings));
}

}  // namespace
