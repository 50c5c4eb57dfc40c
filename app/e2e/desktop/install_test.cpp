// Installing for the current user as `make install` and `make uninstall` do
// (cmake/UserInstall.cmake through this build's install rules), into a
// fresh home folder whose name holds a blank, by the XDG base directory
// variables or their defaults: what lands where (a stripped launcher, the
// icon at every size), desktop entries that pass desktop-file-validate and
// name the installed launcher, a command on PATH that starts the installed
// launcher with its settings file beside it, and an uninstall that removes
// all of it but the settings file, which it names.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <utility>
#include <vector>

#include "app/e2e/desktop/test_desktop.h"
#include "app/e2e/desktop/user_install.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

/// The text with every run of blanks and line breaks made one blank, as
/// CMake breaks the lines of its messages.
std::string OneLine(const std::string& text) {
  std::string line;
  for (char c : text) {
    bool blank = std::isspace(static_cast<unsigned char>(c));
    if (blank && !line.empty() && line.back() == ' ') continue;
    line += blank ? ' ' : c;
  }
  return line;
}

struct Layout {
  const char* what;
  const char* data_home;    // relative to the home folder; nullptr: XDG_DATA_HOME unset
  const char* config_home;  // nullptr: XDG_CONFIG_HOME unset
};

class UserInstall : public UserInstallTest<::testing::TestWithParam<Layout>> {
 protected:
  UserInstall() {
    fs::create_directories(home);
    if (GetParam().data_home) {
      data = home + "/" + GetParam().data_home;
      variables.push_back("XDG_DATA_HOME=" + data);
    }
    if (GetParam().config_home) {
      config = home + "/" + GetParam().config_home;
      variables.push_back("XDG_CONFIG_HOME=" + config);
    }
  }

  Finished Install() { return InstallInto(home, variables); }
  Finished Uninstall() {
    return RunToEnd({TOLVANE_CMAKE, "-DTOLVANE_ACTION=uninstall", "-P",
                     TOLVANE_SOURCE_DIR "/cmake/UserInstall.cmake"},
                    HomeEnvironment(home, variables));
  }

  std::string data = home + "/.local/share";
  std::string config = home + "/.config";
  Environment variables{"HOME=" + home};
};

TEST_P(UserInstall, PlacesEverythingStartsFromPathAndUninstallKeepsTheSettings) {
  std::string launcher = data + "/tolvane-loader/tolvane-loader";
  std::string settings = data + "/tolvane-loader/tolvane-loader.ini";
  std::string command = home + "/.local/bin/tolvane-loader";
  std::string menu_entry = data + "/applications/tolvane-loader.desktop";
  std::string autostart_entry = config + "/autostart/tolvane-loader.desktop";
  // Each installed icon and the picture of resources/ it must be.
  std::vector<std::pair<std::string, std::string>> icons;
  for (int size : {16, 24, 32, 48, 64, 128, 256}) {
    std::string size_folder = std::to_string(size) + "x" + std::to_string(size);
    icons.emplace_back(data + "/icons/hicolor/" + size_folder + "/apps/tolvane-loader.png",
                       size == 32 ? "tolvane-loader.png"
                                  : "icons/tolvane-loader-" + std::to_string(size) + ".png");
  }
  icons.emplace_back(data + "/icons/hicolor/scalable/apps/tolvane-loader.svg",
                     "icons/tolvane-loader.svg");

  Finished installed = Install();
  ASSERT_EQ(installed.exit_code, 0) << installed.output;
  ASSERT_EQ(Install().exit_code, 0) << "installing again replaces the first install";
  std::string stripped = folder.File("stripped");
  ASSERT_EQ(RunCommand({"strip", "-o", stripped, TOLVANE_LAUNCHER}, CleanEnvironment()).exit_code,
            0);
  EXPECT_TRUE(TempDir::ReadFile(launcher) == TempDir::ReadFile(stripped))
      << "the launcher is the one built, stripped";
  EXPECT_LT(fs::file_size(launcher), fs::file_size(TOLVANE_LAUNCHER));
  EXPECT_TRUE((fs::status(launcher).permissions() & fs::perms::owner_exec) != fs::perms::none);
  ASSERT_TRUE(fs::is_symlink(command));
  EXPECT_EQ(fs::read_symlink(command), launcher);
  for (const auto& [icon, picture] : icons) {
    EXPECT_TRUE(fs::exists(icon) &&
                TempDir::ReadFile(icon) ==
                    TempDir::ReadFile(TOLVANE_SOURCE_DIR "/resources/" + picture))
        << icon;
  }
  for (const std::string& entry : {menu_entry, autostart_entry}) {
    EXPECT_TRUE(ValidEntry(entry));
    EXPECT_EQ(EntryFileValue(entry, "Exec"), "\"" + launcher + "\"")
        << "quoted for the blank in it";
    EXPECT_EQ(EntryFileValue(entry, "Icon"), "tolvane-loader");
  }
  EXPECT_THAT(OneLine(installed.output), HasSubstr(settings));
  // The menu entry's action "Change programs…" runs the installed launcher
  // with --setup.
  EXPECT_EQ(EntryFileValue(menu_entry, "Actions"), "change-programs;");
  std::string action = TempDir::ReadFile(menu_entry);
  action = action.substr(action.find("\n[Desktop Action change-programs]\n"));
  EXPECT_EQ(EntryValue(action, "Name"), "Change programs…");
  EXPECT_EQ(EntryValue(action, "Exec"), "\"" + launcher + "\" --setup");

  // The command on PATH starts the installed launcher, which finds its
  // settings file beside itself and launches the due program.
  Environment started = variables;
  started.push_back("PATH=" + home + "/.local/bin:" + std::string(std::getenv("PATH")));
  started.push_back("QT_QPA_PLATFORM=offscreen");
  StartsTheDueProgram({"tolvane-loader"}, HomeEnvironment(home, started), settings);

  // The action's command opens the New User window with the saved program.
  Environment setup = started;
  for (const std::string& variable : programs.Driver("wait frmNewUser\ntext Edit1\nkey Escape\n")) {
    setup.push_back(variable);
  }
  Finished changed = RunToEnd({launcher, "--setup"}, HomeEnvironment(home, setup));
  EXPECT_TRUE(LauncherEndedWith(0, changed.exit_code, changed.output, settings));
  EXPECT_EQ(TempDir::ReadFile(programs.folder.File("driver-script.log")),
            "Edit1=" + programs.Recorder("due") + "\n");

  Finished uninstalled = Uninstall();
  ASSERT_EQ(uninstalled.exit_code, 0) << uninstalled.output;
  for (const std::string& gone : {launcher, command, menu_entry, autostart_entry}) {
    EXPECT_FALSE(fs::exists(fs::symlink_status(gone))) << gone;
  }
  for (const auto& [icon, picture] : icons) EXPECT_FALSE(fs::exists(icon)) << icon;
  EXPECT_TRUE(fs::exists(settings));
  EXPECT_THAT(OneLine(uninstalled.output), HasSubstr("settings file stays: " + settings));
}

INSTANTIATE_TEST_SUITE_P(
    BaseDirectories, UserInstall,
    ::testing::Values(Layout{"Defaults", nullptr, nullptr},
                      Layout{"OwnDataAndConfigFolders", "data here", "config here"}),
    [](const ::testing::TestParamInfo<Layout>& info) { return info.param.what; });

TEST(UserInstallRefusal, AForeignCommandOfTheSameNameIsLeftAlone) {
  TempDir home;
  std::string command = home.File(".local/bin/tolvane-loader");
  fs::create_directories(home.File(".local/bin"));
  TempDir::WriteFile(command, "#!/bin/sh\n");
  Finished installed = InstallInto(home.path().string(), {"HOME=" + home.path().string()});
  EXPECT_NE(installed.exit_code, 0);
  EXPECT_THAT(OneLine(installed.output),
              HasSubstr(command + " exists and is not a link to the launcher"));
  EXPECT_EQ(TempDir::ReadFile(command), "#!/bin/sh\n");
}

}  // namespace
