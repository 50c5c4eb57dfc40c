/*
 * Runs command texts through PlanLaunch and WhyLaunchCannotStart and compares the planned command
 * or the reason with what a table expects; the plan is only computed, so no listed program is
 * started. Rows are written with a placeholder folder, because the real temporary folder is known
 * only once the fixture exists, and InFolder fills it in. The lookup depends on PATH and the
 * current folder, which belong to the whole process, so the fixture sets them up for each test and
 * puts them back afterwards.
 */
#include "rotation/launch_check_posix.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "rotation/launch_call.h"
#include "settings/testing/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// The opener's place on the test's PATH, in the expected commands.
constexpr const char* kOpener = "<dir>/opener/xdg-open";
constexpr const char* kNoSuchProgram = "no such program on PATH, and no such file";
// Expected only where the file or folder exists; a URL without an opener gets the shorter reason
// spelled out in its row.
constexpr const char* kNoOpener =
    "not an executable program, and no opener (xdg-open) to hand it to";

// A row expects either a command or a reason, never both; the empty text expects neither.
struct CheckCase {
  const char* name;
  std::string command_text;  // "<dir>" stands for the test's folder, also the current one
  // Adds the opener's folder to PATH. Rows that fail although it is true show that the text is not
  // handed to the opener as a last resort.
  bool opener_on_path;
  std::vector<std::string> command;  // what is executed, "<dir>" as above
  std::optional<std::string> cannot_start;
};

// Several rows pin the order of the checks in PlanLaunch. "my notes.txt" exists as a whole, so it
// is never split at the blank, while "tool -x red" exists nowhere and its first word names a
// program, which gives the arguments reason. " tool" has its blank at position 0, so no first word
// is taken and the last reason applies. "-x/y" holds a slash and so gets "no such file".
const std::vector<CheckCase> kCases = {
    {"the empty text starts nothing by design", "", true, {}, std::nullopt},
    {"an executable path", "<dir>/tool", false, {"<dir>/tool"}, std::nullopt},
    {"a bare name on PATH", "tool", false, {"<dir>/bin/tool"}, std::nullopt},
    {"a missing path, opener or not", "<dir>/missing", true, {}, "no such file"},
    {"a missing relative path", "no/such/place", true, {}, "no such file"},
    {"a document goes to the opener",
     "<dir>/notes.txt",
     true,
     {kOpener, "<dir>/notes.txt"},
     std::nullopt},
    {"a document without an opener", "<dir>/notes.txt", false, {}, kNoOpener},
    {"a folder goes to the opener", "<dir>", true, {kOpener, "<dir>"}, std::nullopt},
    {"a folder without an opener", "<dir>", false, {}, kNoOpener},
    {"a document in the current folder", "notes.txt", true, {kOpener, "notes.txt"}, std::nullopt},
    {"a program without its execute bit is a document", "notes.txt", false, {}, kNoOpener},
    {"a document's name with blanks is one name",
     "my notes.txt",
     true,
     {kOpener, "my notes.txt"},
     std::nullopt},
    {"a bare name that is nothing, opener or not", "tool2", true, {}, kNoSuchProgram},
    {"a typo without an opener", "tool2", false, {}, kNoSuchProgram},
    {"an address goes to the opener",
     "https://example.org/a",
     true,
     {kOpener, "https://example.org/a"},
     std::nullopt},
    {"an address without a slash",
     "mailto:me@example.org",
     true,
     {kOpener, "mailto:me@example.org"},
     std::nullopt},
    {"an address whose scheme holds digits, \"+\", \"-\" and \".\"",
     "x-svn+ssh2.a://host/repo",
     true,
     {kOpener, "x-svn+ssh2.a://host/repo"},
     std::nullopt},
    {"a scheme begins with a letter", "2go:somewhere", true, {}, kNoSuchProgram},
    {"a scheme holds no other character", "a_b:somewhere", true, {}, kNoSuchProgram},
    {"an address without an opener",
     "https://example.org/a",
     false,
     {},
     "no opener (xdg-open) to hand it to"},
    {"a program on PATH with arguments",
     "tool -x red",
     true,
     {},
     std::string(kArgumentsNotSupported) + " (the program \"tool\" alone would start)"},
    {"a program's path with an argument",
     "<dir>/tool --flag",
     true,
     {},
     std::string(kArgumentsNotSupported) + " (the program \"<dir>/tool\" alone would start)"},
    {"a program on PATH with an argument after a tab",
     "tool\t-x",
     true,
     {},
     std::string(kArgumentsNotSupported) + " (the program \"tool\" alone would start)"},
    {"arguments after a name that is nothing", "tool2 -x", true, {}, kNoSuchProgram},
    {"a blank before the name", " tool", true, {}, kNoSuchProgram},
    {"an option-like name of a file goes as a path",
     "--version",
     true,
     {kOpener, "./--version"},
     std::nullopt},
    {"an option-like name of nothing", "--help", true, {}, kNoSuchProgram},
    {"an option-like path of nothing", "-x/y", true, {}, "no such file"},
};

// Replaces every mark, searching from the start again each time, so `folder` must not contain the
// mark itself or the loop would not end. With folder "/t", "<dir>/opener::<dir>/bin" becomes
// "/t/opener::/t/bin".
std::string InFolder(std::string text, const std::string& folder) {
  const std::string mark = "<dir>";
  for (size_t at; (at = text.find(mark)) != std::string::npos;)
    text.replace(at, mark.size(), folder);
  return text;
}

class LaunchCheckTest : public ::testing::TestWithParam<CheckCase> {
 protected:
  void SetUp() override {
    const char* path = std::getenv("PATH");
    // Copied into a string because a later setenv may invalidate the pointer from getenv.
    saved_path_ = path ? path : "";
    saved_folder_ = fs::current_path();
    fs::create_directory(dir_.path() / "bin");
    fs::create_directory(dir_.path() / "opener");
    MakeFile(dir_.File("tool"), true);
    // A second "tool" besides the one in the current folder, so the expected path tells which of
    // them the lookup chose.
    MakeFile(dir_.File("bin/tool"), true);
    // Lies on PATH without an execute bit: the lookup must pass over it, leaving "notes.txt" to
    // mean the document in the current folder.
    MakeFile(dir_.File("bin/notes.txt"), false);
    MakeFile(dir_.File("notes.txt"), false);
    MakeFile(dir_.File("my notes.txt"), false);
    MakeFile(dir_.File("--version"), false);
    MakeFile(dir_.File("opener/xdg-open"), true);
    fs::current_path(dir_.path());
  }
  void TearDown() override {
    // Leaves the temporary folder before dir_ is destroyed, which happens after TearDown.
    fs::current_path(saved_folder_);
    setenv("PATH", saved_path_.c_str(), 1);
  }

  // Both kinds get the same script text, so only the permission bits tell a program from a
  // document. The write comes first because owner_read alone would leave the file unwritable.
  static void MakeFile(const std::string& file, bool executable) {
    TempDir::WriteFile(file, "#!/bin/sh\n");
    fs::permissions(file, executable ? fs::perms::owner_all : fs::perms::owner_read);
  }

  TempDir dir_;
  std::string saved_path_;
  fs::path saved_folder_;
};

TEST_P(LaunchCheckTest, OneLookupTellsWhatStartsOrWhyNothingCan) {
  const CheckCase& row = GetParam();
  // PATH has no empty entry here, so a bare "tool" resolves to bin/tool and not to the one in the
  // current folder.
  std::string path = dir_.File("bin");
  if (row.opener_on_path) path += ":" + dir_.File("opener");
  setenv("PATH", path.c_str(), 1);
  const std::string folder = dir_.path().string();
  const std::string command_text = InFolder(row.command_text, folder);
  std::optional<std::string> reason = row.cannot_start;
  // A reason can quote the program's path, as in the row for "<dir>/tool --flag".
  if (reason) reason = InFolder(*reason, folder);
  std::vector<std::string> command;
  for (const std::string& word : row.command) command.push_back(InFolder(word, folder));

  LaunchPlan plan = PlanLaunch(command_text);
  EXPECT_EQ(plan.command, command) << row.name;
  EXPECT_EQ(plan.cannot_start, reason) << row.name;
  EXPECT_EQ(WhyLaunchCannotStart(command_text), reason) << row.name << ": the same answer";
}

// Each row becomes a test with a fixture of its own; the row's name appears only in failure
// messages.
INSTANTIATE_TEST_SUITE_P(Commands, LaunchCheckTest, ::testing::ValuesIn(kCases));

// A bare name is looked up as the shell looks it up: the first folder of
// PATH, in its order, that holds an executable of that name, an empty entry
// standing for the current folder (which holds a "tool" of its own here).
TEST_F(LaunchCheckTest, ABareNameIsTheFirstOnPathAndAnEmptyEntryIsTheCurrentFolder) {
  struct PathCase {
    const char* path;  // "<dir>" as in the table above
    const char* program;
  };
  // An empty entry arises from a colon at the start, at the end or doubled. The opener's folder
  // holds no "tool", so the search moves past it; in the last row bin comes before the folder
  // itself and wins.
  const std::vector<PathCase> cases = {
      {"<dir>/bin:", "<dir>/bin/tool"},
      {":<dir>/bin", "./tool"},
      {"<dir>/opener::<dir>/bin", "./tool"},
      {"<dir>/opener:", "./tool"},
      {"<dir>/opener:<dir>/bin:<dir>", "<dir>/bin/tool"},
  };
  const std::string folder = dir_.path().string();
  for (const PathCase& row : cases) {
    setenv("PATH", InFolder(row.path, folder).c_str(), 1);
    EXPECT_EQ(PlanLaunch("tool").command, std::vector<std::string>{InFolder(row.program, folder)})
        << row.path;
  }
}

}  // namespace
