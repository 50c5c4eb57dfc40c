// Both ways of installing for the current user, side by side: the release
// archive's install.sh, run in the archive's folder as this build lays it
// out, and `make install` (cmake/UserInstall.cmake). For a home folder whose
// path holds blanks, "%" and the characters a desktop entry quotes or
// escapes, the menu and autostart entries pass desktop-file-validate and
// start the installed launcher; installing again while the installed
// launcher runs replaces it; uninstalling leaves a command of the same name
// that is not the installer's own; an argument they do not take installs
// nothing.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <tuple>

#include "app/e2e/desktop/test_desktop.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

enum class Installer { kScript, kMake };

std::string Named(Installer installer) {
  return installer == Installer::kScript ? "InstallScript" : "MakeInstall";
}

/// The program an Exec= value starts, read as a desktop entry's launcher
/// reads it: the string's escapes undone, then the command line's quoting,
/// then "%%" made "%" (any other "%" starts a field code); what follows the program is dropped.
std::string ExecProgram(const std::string& value) {
  std::string unescaped;
  for (size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '\\' && i + 1 < value.size()) ++i;
    unescaped += value[i];
  }
  std::string program;
  bool quoted = !unescaped.empty() && unescaped[0] == '"';
  for (size_t i = quoted ? 1 : 0; i < unescaped.size(); ++i) {
    char c = unescaped[i];
    if (quoted && c == '"') break;
    if (!quoted && c == ' ') break;
    if (quoted && c == '\\' && i + 1 < unescaped.size()) c = unescaped[++i];
    program += c;
  }
  std::string expanded;
  for (size_t i = 0; i < program.size(); ++i) {
    if (program[i] != '%') {
      expanded += program[i];
    } else if (i + 1 < program.size() && program[i + 1] == '%') {
      expanded += program[++i];
    } else {
      expanded += "<field code>";
    }
  }
  return expanded;
}

class UserInstallers : public ::testing::Test {
 protected:
  UserInstallers() {
    Finished staged = RunCommand({TOLVANE_CMAKE, "--install", TOLVANE_BINARY_DIR, "--component",
                                  "archive", "--prefix", archive},
                                 CleanEnvironment());
    EXPECT_EQ(staged.exit_code, 0) << staged.output;
  }

  /// The home folder `name` in the test's folder, and the variables of its
  /// user: never this process's own base directory variables.
  void UseHome(const std::string& name) {
    home = folder.File(name);
    fs::create_directories(home);
    variables = {"HOME=" + home, "XDG_DATA_HOME=", "XDG_CONFIG_HOME="};
  }
  std::string Data() const { return home + "/.local/share"; }
  std::string Launcher() const { return Data() + "/tolvane-loader/tolvane-loader"; }
  std::string Command() const { return home + "/.local/bin/tolvane-loader"; }
  std::string MenuEntry() const { return Data() + "/applications/tolvane-loader.desktop"; }
  std::string AutostartEntry() const { return home + "/.config/autostart/tolvane-loader.desktop"; }

  /// Runs `command` in the home folder (where a relative base directory
  /// would land) with the user's variables.
  Finished InHome(std::vector<std::string> command) {
    command.insert(command.begin(), {"sh", "-c", "cd \"$0\" && exec \"$@\"", home});
    return RunCommand(command, CleanEnvironment(variables));
  }
  Finished Install(Installer installer) {
    if (installer == Installer::kScript) return InHome({archive + "/install.sh"});
    return InHome({TOLVANE_CMAKE, "--install", TOLVANE_BINARY_DIR, "--component", "user"});
  }
  Finished Uninstall(Installer installer) {
    if (installer == Installer::kScript) return InHome({archive + "/install.sh", "--uninstall"});
    return InHome({TOLVANE_CMAKE, "-DTOLVANE_ACTION=uninstall", "-P",
                   TOLVANE_SOURCE_DIR "/cmake/UserInstall.cmake"});
  }

  /// The value of `key` in the entry's [Desktop Entry] group.
  static std::string Value(const std::string& entry, const std::string& key) {
    std::string text = TempDir::ReadFile(entry);
    text = text.substr(0, text.find("\n[Desktop Action"));
    size_t start = text.find("\n" + key + "=");
    if (start == std::string::npos) return "<missing>";
    start += key.size() + 2;
    return text.substr(start, text.find('\n', start) - start);
  }

  TempDir folder;
  std::string archive = folder.File("tolvane-loader-linux");
  std::string home;
  Environment variables;
};

// ------------------------------------------------------------ home folders

struct Home {
  const char* what;
  const char* name;
};
void PrintTo(const Home& home, std::ostream* out) { *out << home.what; }

class HomeFolders : public UserInstallers,
                    public ::testing::WithParamInterface<std::tuple<Installer, Home>> {};

TEST_P(HomeFolders, GiveValidEntriesThatStartTheInstalledLauncher) {
  const auto [installer, row] = GetParam();
  UseHome(row.name);
  Finished installed = Install(installer);
  ASSERT_EQ(installed.exit_code, 0) << installed.output;
  for (const std::string& entry : {MenuEntry(), AutostartEntry()}) {
    Finished validated = RunCommand({"desktop-file-validate", entry}, CleanEnvironment());
    EXPECT_EQ(validated.exit_code, 0) << entry << "\n" << validated.output;
    EXPECT_EQ(validated.output, "") << entry;
    EXPECT_EQ(ExecProgram(Value(entry, "Exec")), Launcher()) << Value(entry, "Exec");
  }
  EXPECT_TRUE(fs::exists(ExecProgram(Value(MenuEntry(), "Exec"))));
}

INSTANTIATE_TEST_SUITE_P(
    Installers, HomeFolders,
    ::testing::Combine(
        ::testing::Values(Installer::kScript, Installer::kMake),
        ::testing::Values(Home{"Blank", "home of a user"}, Home{"Percent", "100%home"},
                          Home{"PercentAndBlank", "50% of a home"},
                          Home{"PercentBeforeAFieldCodeLetter", "a %f home"},
                          Home{"Quotes", "it's \"home\""}, Home{"DollarAndBacktick", "$HOME `id`"},
                          // Each of the other reserved characters alone.
                          Home{"Apostrophe", "o'home"}, Home{"Parentheses", "home(2)"},
                          Home{"AngleBrackets", "home<2>"}, Home{"Tilde", "~home"},
                          Home{"Pipe", "home|2"}, Home{"Ampersand", "me&you"},
                          Home{"Semicolon", "home;2"}, Home{"Asterisk", "home*"},
                          Home{"QuestionMark", "home?"}, Home{"Hash", "home#2"})),
    [](const ::testing::TestParamInfo<std::tuple<Installer, Home>>& info) {
      return Named(std::get<0>(info.param)) + "_" + std::get<1>(info.param).what;
    });

// ------------------------------------------------------------ installing again, uninstalling

class Installers : public UserInstallers, public ::testing::WithParamInterface<Installer> {};

TEST_P(Installers, InstallAgainWhileTheInstalledLauncherRuns) {
  UseHome("home");
  ASSERT_EQ(Install(GetParam()).exit_code, 0);
  struct stat before {};
  ASSERT_EQ(stat(Launcher().c_str(), &before), 0);
  // With no settings file the launcher waits in its New User window.
  Process running({Launcher()}, CleanEnvironment({"HOME=" + home, "QT_QPA_PLATFORM=offscreen"}),
                  folder.File("running-output"));
  ASSERT_TRUE(WaitFor([&] {
    return fs::read_symlink("/proc/" + std::to_string(running.pid()) + "/exe").string() ==
           Launcher();
  }));

  Finished again = Install(GetParam());
  EXPECT_EQ(again.exit_code, 0) << again.output;
  struct stat after {};
  ASSERT_EQ(stat(Launcher().c_str(), &after), 0);
  EXPECT_NE(after.st_ino, before.st_ino) << "a new file took the launcher's name";
  EXPECT_TRUE(running.Running()) << "the running launcher keeps its own file";
  EXPECT_TRUE(fs::exists(Launcher() + ".new") == false) << "no copy is left beside it";
}

TEST_P(Installers, UninstallLeavesACommandOfTheSameNameThatIsNotItsOwn) {
  UseHome("home");
  ASSERT_EQ(Install(GetParam()).exit_code, 0);
  // The user's own command of the same name: a link to a program elsewhere.
  const std::string elsewhere = folder.File("own-tool");
  TempDir::WriteFile(elsewhere, "#!/bin/sh\n");
  fs::remove(Command());
  fs::create_symlink(elsewhere, Command());

  Finished uninstalled = Uninstall(GetParam());
  ASSERT_EQ(uninstalled.exit_code, 0) << uninstalled.output;
  ASSERT_TRUE(fs::is_symlink(Command())) << "the user's link stays";
  EXPECT_EQ(fs::read_symlink(Command()), elsewhere);
  EXPECT_FALSE(fs::exists(Launcher()));
  EXPECT_FALSE(fs::exists(MenuEntry()));
}

TEST_P(Installers, UninstallKeepsTheLaunchersFolderWhileTheLockFileIsInIt) {
  // Also where the data folder's name holds what a file pattern would read.
  for (const std::string name : {"data", "data [1]"}) {
    UseHome("home of " + name);
    const std::string data = home + "/" + name;
    variables = {"HOME=" + home, "XDG_DATA_HOME=" + data, "XDG_CONFIG_HOME="};
    ASSERT_EQ(Install(GetParam()).exit_code, 0) << name;
    // The lock file of a start's daily decision, without the settings file
    // (deleted to start afresh).
    const std::string lock = data + "/tolvane-loader/.tolvane-loader.ini.lock";
    TempDir::WriteFile(lock, "");

    Finished uninstalled = Uninstall(GetParam());
    ASSERT_EQ(uninstalled.exit_code, 0) << name << "\n" << uninstalled.output;
    EXPECT_FALSE(fs::exists(data + "/tolvane-loader/tolvane-loader")) << name;
    EXPECT_TRUE(fs::exists(lock)) << name << ": the folder stays while a file is in it";
  }
}

TEST_P(Installers, InstallAgainKeepsTheSettingsFile) {
  UseHome("home");
  ASSERT_EQ(Install(GetParam()).exit_code, 0);
  const std::string settings = Data() + "/tolvane-loader/tolvane-loader.ini";
  TempDir::WriteFile(settings, "[First]\nFirst=No\n[Programs]\nTotal=0\n0=due\n");
  Finished again = Install(GetParam());
  EXPECT_EQ(again.exit_code, 0) << again.output;
  EXPECT_EQ(TempDir::ReadFile(settings), "[First]\nFirst=No\n[Programs]\nTotal=0\n0=due\n");
}

TEST_P(Installers, SayWhetherTheCommandsFolderIsOnPathYet) {
  UseHome("home");
  const std::string hint = home + "/.local/bin is not on your PATH yet";
  variables.push_back("PATH=/usr/bin:/bin");
  Finished without = Install(GetParam());
  ASSERT_EQ(without.exit_code, 0) << without.output;
  EXPECT_THAT(without.output, HasSubstr(hint));
  variables.back() = "PATH=/usr/bin:" + home + "/.local/bin:/bin";
  Finished with = Install(GetParam());
  ASSERT_EQ(with.exit_code, 0) << with.output;
  EXPECT_THAT(with.output, Not(HasSubstr("is not on your PATH")));
}

TEST_P(Installers, AFileOfTheCommandsNameStopsTheInstallAndStays) {
  UseHome("home");
  fs::create_directories(home + "/.local/bin");
  TempDir::WriteFile(Command(), "#!/bin/sh\n");
  Finished installed = Install(GetParam());
  EXPECT_NE(installed.exit_code, 0);
  EXPECT_EQ(TempDir::ReadFile(Command()), "#!/bin/sh\n");
  EXPECT_FALSE(fs::exists(Launcher())) << "nothing is installed";
}

TEST_P(Installers, AHomeThatIsNoAbsolutePathStopsThemBeforeAnythingIsWritten) {
  UseHome("home");
  for (const std::string& value : {"", "home"}) {
    variables = {"HOME=" + value, "XDG_DATA_HOME=", "XDG_CONFIG_HOME="};
    Finished installed = Install(GetParam());
    EXPECT_NE(installed.exit_code, 0) << "HOME=" << value;
    EXPECT_THAT(installed.output, HasSubstr("HOME must name your home folder"));
    Finished uninstalled = Uninstall(GetParam());
    EXPECT_NE(uninstalled.exit_code, 0) << "HOME=" << value;
    EXPECT_THAT(uninstalled.output, HasSubstr("HOME must name your home folder"));
  }
  EXPECT_TRUE(fs::is_empty(home)) << "nothing was written where they ran";
}

TEST_P(Installers, AnArgumentTheyDoNotTakeSaysWhatTheyTakeAndWritesNothing) {
  UseHome("home");
  // A misspelt --uninstall, as a user may type it.
  Finished wrong = GetParam() == Installer::kScript
                       ? InHome({archive + "/install.sh", "--uninstal"})
                       : InHome({TOLVANE_CMAKE, "-DTOLVANE_ACTION=uninstal", "-P",
                                 TOLVANE_SOURCE_DIR "/cmake/UserInstall.cmake"});
  EXPECT_NE(wrong.exit_code, 0);
  EXPECT_THAT(wrong.output, HasSubstr(GetParam() == Installer::kScript
                                          ? "usage: " + archive + "/install.sh [--uninstall]"
                                          : "TOLVANE_ACTION must be install or uninstall"));
  EXPECT_TRUE(fs::is_empty(home)) << "nothing was installed";
}

INSTANTIATE_TEST_SUITE_P(Both, Installers, ::testing::Values(Installer::kScript, Installer::kMake),
                         [](const ::testing::TestParamInfo<Installer>& info) {
                           return Named(info.param);
                         });

// ------------------------------------------------------------ base directories

struct BaseDirectories {
  const char* what;
  const char* data_home;    // the value of XDG_DATA_HOME, "<home>" standing for the home folder
  const char* config_home;  // of XDG_CONFIG_HOME
  const char* data;         // where the data lands, relative to the home folder
  const char* config;       // where the autostart entry's folder lands
};
void PrintTo(const BaseDirectories& row, std::ostream* out) { *out << row.what; }

class BaseDirectoryVariables
    : public UserInstallers,
      public ::testing::WithParamInterface<std::tuple<Installer, BaseDirectories>> {
 protected:
  static std::string InHomeFolder(std::string value, const std::string& home) {
    if (value.rfind("<home>", 0) == 0) value.replace(0, 6, home);
    return value;
  }
};

TEST_P(BaseDirectoryVariables, PlaceEverythingAndUninstallRemovesItWithTheEmptyFolder) {
  const auto [installer, row] = GetParam();
  UseHome("home");
  variables = {"HOME=" + home, "XDG_DATA_HOME=" + InHomeFolder(row.data_home, home),
               "XDG_CONFIG_HOME=" + InHomeFolder(row.config_home, home)};
  const std::string data = home + "/" + row.data;
  const std::vector<std::string> placed = {
      data + "/tolvane-loader/tolvane-loader",
      data + "/applications/tolvane-loader.desktop",
      data + "/icons/hicolor/48x48/apps/tolvane-loader.png",
      data + "/icons/hicolor/scalable/apps/tolvane-loader.svg",
      home + "/" + row.config + "/autostart/tolvane-loader.desktop",
  };
  Finished installed = Install(installer);
  ASSERT_EQ(installed.exit_code, 0) << installed.output;
  for (const std::string& file : placed) EXPECT_TRUE(fs::exists(file)) << file;
  EXPECT_EQ(fs::read_symlink(Command()), placed[0]);

  Finished uninstalled = Uninstall(installer);
  ASSERT_EQ(uninstalled.exit_code, 0) << uninstalled.output;
  for (const std::string& file : placed) EXPECT_FALSE(fs::exists(file)) << file;
  EXPECT_FALSE(fs::exists(fs::symlink_status(Command())));
  EXPECT_FALSE(fs::exists(data + "/tolvane-loader")) << "with no settings file the folder goes";
}

INSTANTIATE_TEST_SUITE_P(
    Installers, BaseDirectoryVariables,
    ::testing::Combine(
        ::testing::Values(Installer::kScript, Installer::kMake),
        ::testing::Values(BaseDirectories{"Unset", "", "", ".local/share", ".config"},
                          BaseDirectories{"OwnFolders", "<home>/data here", "<home>/config here",
                                          "data here", "config here"},
                          // CMake's list separator, in the folders' names.
                          BaseDirectories{"OwnFoldersWithASemicolon", "<home>/data;2",
                                          "<home>/config;2", "data;2", "config;2"},
                          BaseDirectories{"RelativeOnesCountForNothing", "data", "config",
                                          ".local/share", ".config"})),
    [](const ::testing::TestParamInfo<std::tuple<Installer, BaseDirectories>>& info) {
      return Named(std::get<0>(info.param)) + "_" + std::get<1>(info.param).what;
    });

}  // namespace
