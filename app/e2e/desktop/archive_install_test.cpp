// The Linux release archive installed by its own README: the archive made
// with CPack as `make package` makes it, the commands of the README's
// "Installing" block run as they stand in the folder that holds the archive,
// for a user whose home folder's name holds a blank. The menu entry passes
// desktop-file-validate and its Exec= starts the installed launcher; what
// lands in the home folder is what `make install` puts there; the README's
// "Uninstalling" block removes all of it but the settings file. Every step
// runs to its end, however long a busy machine takes over it.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>

#include "app/e2e/desktop/test_desktop.h"
#include "app/e2e/desktop/user_install.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

const std::string kArchive = "tolvane-loader-" TOLVANE_VERSION "-linux";

/// The lines of the first ```sh block after the heading `heading`.
std::string ShellBlock(const std::string& markdown, const std::string& heading) {
  size_t at = markdown.find("\n" + heading + "\n");
  if (at == std::string::npos) return "";
  size_t start = markdown.find("```sh\n", at);
  if (start == std::string::npos) return "";
  start += 6;
  return markdown.substr(start, markdown.find("```", start) - start);
}

/// The program of a desktop entry's Exec= value without arguments: the
/// string's escapes undone, then its quotes.
std::string ExecProgram(const std::string& value) {
  std::string unescaped;
  for (size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '\\' && i + 1 < value.size()) ++i;
    unescaped += value[i];
  }
  if (unescaped.size() < 2 || unescaped.front() != '"') return unescaped;
  std::string program;
  for (size_t i = 1; i + 1 < unescaped.size(); ++i) {
    if (unescaped[i] == '\\') ++i;
    program += unescaped[i];
  }
  return program;
}

/// Every file and link under `root`, by its path relative to `root`, with
/// its contents (a link: where it points), `root` itself in them written
/// as "<home>".
std::map<std::string, std::string> Tree(const fs::path& root) {
  std::map<std::string, std::string> tree;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    std::string contents;
    if (entry.is_symlink()) {
      contents = "link to " + fs::read_symlink(entry.path()).string();
    } else if (entry.is_regular_file()) {
      contents = TempDir::ReadFile(entry.path().string());
    } else {
      continue;
    }
    for (size_t at; (at = contents.find(root.string())) != std::string::npos;) {
      contents.replace(at, root.string().size(), "<home>");
    }
    tree[fs::relative(entry.path(), root).string()] = contents;
  }
  return tree;
}

class ArchiveInstall : public UserInstallTest<::testing::Test> {
 protected:
  ArchiveInstall() {
    fs::create_directories(downloads);
    Finished made =
        RunToEnd({TOLVANE_CPACK, "--config", TOLVANE_CPACK_CONFIG, "-B", folder.File("made")},
                 CleanEnvironment());
    EXPECT_EQ(made.exit_code, 0) << made.output;
    fs::copy_file(folder.File("made/" + kArchive + ".tar.gz"),
                  downloads + "/" + kArchive + ".tar.gz");
    Finished listed = RunToEnd({"tar", "xzf", downloads + "/" + kArchive + ".tar.gz", "-C",
                                folder.path().string(), kArchive + "/README.md"},
                               CleanEnvironment());
    EXPECT_EQ(listed.exit_code, 0) << listed.output;
    readme = TempDir::ReadFile(folder.File(kArchive + "/README.md"));
  }

  /// A shell block of the README, run in `where` by the user of `home`.
  Finished RunBlock(const std::string& heading, const std::string& where) {
    std::string block = ShellBlock(readme, heading);
    EXPECT_NE(block, "") << "the README has no sh block under " << heading;
    return RunToEnd({"sh", "-e", "-c", "cd \"$0\" && " + block, where},
                    CleanEnvironment({"HOME=" + home}));
  }

  std::string downloads = home + "/Downloads";
  std::string readme;
};

TEST_F(ArchiveInstall, ByItsReadmeStartsFromTheMenuAndUninstallsKeepingTheSettings) {
  Finished installed = RunBlock("## Installing", downloads);
  ASSERT_EQ(installed.exit_code, 0) << installed.output;

  std::string data = home + "/.local/share";
  std::string launcher = data + "/tolvane-loader/tolvane-loader";
  std::string settings = data + "/tolvane-loader/tolvane-loader.ini";
  std::string menu_entry = data + "/applications/tolvane-loader.desktop";
  std::string autostart_entry = home + "/.config/autostart/tolvane-loader.desktop";
  EXPECT_THAT(installed.output, HasSubstr(settings));
  for (const std::string& entry : {menu_entry, autostart_entry}) {
    EXPECT_TRUE(ValidEntry(entry));
    EXPECT_EQ(ExecProgram(EntryFileValue(entry, "Exec")), launcher) << entry;
  }

  // The menu entry's program, started as a menu starts it: from anywhere,
  // without the user's ~/.local/bin on PATH.
  StartsTheDueProgram({ExecProgram(EntryFileValue(menu_entry, "Exec"))},
                      CleanEnvironment({"HOME=" + home, "QT_QPA_PLATFORM=offscreen"}), settings);

  // What `make install` puts into a home folder of its own.
  TempDir other;
  std::string other_home = other.File("home of a user");
  Finished by_make = InstallInto(other_home, {"HOME=" + other_home});
  ASSERT_EQ(by_make.exit_code, 0) << by_make.output;
  fs::copy_file(settings, other_home + "/.local/share/tolvane-loader/tolvane-loader.ini");
  // The start also made the lock file of its daily decision, kept beside
  // the settings file.
  fs::copy_file(data + "/tolvane-loader/.tolvane-loader.ini.lock",
                other_home + "/.local/share/tolvane-loader/.tolvane-loader.ini.lock");
  fs::remove_all(downloads);
  EXPECT_EQ(Tree(home), Tree(other_home)) << "install.sh installs what make install does";

  fs::create_directories(downloads);
  ASSERT_EQ(RunToEnd({"tar", "xzf", folder.File("made/" + kArchive + ".tar.gz"), "-C", downloads},
                     CleanEnvironment())
                .exit_code,
            0);
  Finished uninstalled = RunBlock("## Uninstalling", downloads + "/" + kArchive);
  ASSERT_EQ(uninstalled.exit_code, 0) << uninstalled.output;
  EXPECT_THAT(uninstalled.output, HasSubstr("settings file stays: " + settings));
  fs::remove_all(downloads);
  std::map<std::string, std::string> left = Tree(home);
  EXPECT_EQ(left.size(), 2u) << "only the settings file and the decision's lock file stay";
  EXPECT_EQ(left.count(".local/share/tolvane-loader/tolvane-loader.ini"), 1u);
  EXPECT_EQ(left.count(".local/share/tolvane-loader/.tolvane-loader.ini.lock"), 1u);
}

}  // namespace
