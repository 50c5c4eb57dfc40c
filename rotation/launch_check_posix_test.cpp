/*
 * Checks the answer and exact wording for every kind of command text, with and without an opener.
 * Each row of the table runs as a test of its own: SetUp builds a small set of files, the body
 * replaces PATH with folders of that set, and TearDown puts the saved PATH back. The checked
 * function reads PATH itself, so it must be set before the call.
 */
#include "rotation/launch_check_posix.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "settings/testing/temp_dir.h"

namespace {

namespace fs = std::filesystem;

struct CheckCase {
  const char* name;
  std::string command_text;  // "@" stands for the test's folder
  // Decides whether the "opener" folder joins "bin" on PATH.
  bool opener_on_path;
  std::optional<std::string> expected;
};

const std::vector<CheckCase> kCases = {
    {"the empty text starts nothing by design", "", false, std::nullopt},
    {"an executable path", "@/tool", false, std::nullopt},
    {"a bare name on PATH", "tool", false, std::nullopt},
    {"a missing path, opener or not", "@/missing", true, "no such file"},
    {"a missing relative path", "no/such/place", true, "no such file"},
    {"a document goes to the opener", "@/notes.txt", true, std::nullopt},
    {"a document without an opener", "@/notes.txt", false,
     "not an executable program, and no opener (xdg-open) to hand it to"},
    {"a folder without an opener", "@", false,
     "not an executable program, and no opener (xdg-open) to hand it to"},
    {"a bare name not on PATH goes to the opener", "tool2", true, std::nullopt},
    {"a bare name not on PATH without an opener", "tool2", false,
     "no such program on PATH, and no opener (xdg-open) to hand it to"},
    {"a program without its execute bit, not on PATH", "notes.txt", false,
     "no such program on PATH, and no opener (xdg-open) to hand it to"},
    {"an address goes to the opener", "https://example.org/a", true, std::nullopt},
    {"an address without an opener", "https://example.org/a", false,
     "no opener (xdg-open) to hand it to"},
};

class LaunchCheckTest : public ::testing::TestWithParam<CheckCase> {
 protected:
  void SetUp() override {
    const char* path = std::getenv("PATH");
    saved_path_ = path ? path : "";
    fs::create_directory(dir_.path() / "bin");
    fs::create_directory(dir_.path() / "opener");
    MakeFile(dir_.File("tool"), true);
    MakeFile(dir_.File("bin/tool"), true);
    // Lies on PATH without its execute bit, so that the bare name "notes.txt" is passed over
    // there. The copy in the folder above serves the rows that give a full path.
    MakeFile(dir_.File("bin/notes.txt"), false);
    MakeFile(dir_.File("notes.txt"), false);
    MakeFile(dir_.File("opener/xdg-open"), true);
  }
  void TearDown() override { setenv("PATH", saved_path_.c_str(), 1); }

  static void MakeFile(const std::string& file, bool executable) {
    TempDir::WriteFile(file, "#!/bin/sh\n");
    // Both settings replace the permissions whole: owner_all includes the execute bit, owner_read
    // leaves it out.
    fs::permissions(file, executable ? fs::perms::owner_all : fs::perms::owner_read);
  }

  TempDir dir_;
  std::string saved_path_;
};

TEST_P(LaunchCheckTest, TellsWhatCannotStartAtOnce) {
  const CheckCase& row = GetParam();
  // PATH is built anew, not extended, so an xdg-open installed on the machine cannot turn a row
  // without an opener into one that has it.
  std::string path = dir_.File("bin");
  if (row.opener_on_path) path += ":" + dir_.File("opener");
  setenv("PATH", path.c_str(), 1);
  std::string command = row.command_text;
  // "@/tool" becomes the folder followed by "/tool", and "@" alone the folder itself, since
  // substr(1) of a single character is empty.
  if (!command.empty() && command[0] == '@') command = dir_.path().string() + command.substr(1);
  EXPECT_EQ(WhyLaunchCannotStart(command), row.expected) << row.name;
}

INSTANTIATE_TEST_SUITE_P(Commands, LaunchCheckTest, ::testing::ValuesIn(kCases));

}  // namespace
