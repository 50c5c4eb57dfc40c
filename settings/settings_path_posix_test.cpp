// The settings path of a program whose executable is replaced while it runs,
// as an install does: it stays the one beside the executable's path at
// start-up (the kernel then names the running file "... (deleted)").

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "base/executable_path.h"
#include "settings/file_folder_posix.h"
#include "settings/settings_path.h"
#include "settings/testing/deep_folder_posix.h"
#include "settings/testing/temp_dir.h"
#include "settings/testing/unprivileged_posix.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kReportTo = "TOLVANE_TEST_REPORT_PATHS_TO";
constexpr const char* kAtOnce = "TOLVANE_TEST_REPORT_AT_ONCE";

// The copy that the test starts does only this, after main has begun and
// before any test runs: once the test has replaced the copy's file (it says
// so on standard input), it tells its paths and ends.
class ReplacedCopy : public ::testing::Environment {
 public:
  void SetUp() override {
    const char* report = std::getenv(kReportTo);
    if (!report) return;
    if (std::getenv(kAtOnce)) {
      TempDir::WriteFile(report, ExecutablePath() + "\n" + SettingsFilePath() + "\n");
      std::_Exit(0);
    }
    std::puts("started");
    std::fflush(stdout);
    char replaced[16];
    if (!std::fgets(replaced, sizeof replaced, stdin)) std::_Exit(1);
    TempDir::WriteFile(report, ExecutablePath() + "\n" + SettingsFilePath() + "\n");
    std::_Exit(0);
  }
};
[[maybe_unused]] ::testing::Environment* const g_replaced_copy =
    ::testing::AddGlobalTestEnvironment(new ReplacedCopy);

TEST(SettingsPathOfAReplacedExecutable, StaysBesideTheExecutablesFirstPath) {
  TempDir dir;
  const std::string copy = dir.File("settings_tests");
  fs::copy_file(ExecutablePath(), copy);
  fs::permissions(copy, fs::perms(0755));
  const std::string report = dir.File("report");

  int to_child[2], from_child[2];
  ASSERT_EQ(::pipe(to_child), 0);
  ASSERT_EQ(::pipe(from_child), 0);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::dup2(to_child[0], 0);
    ::dup2(from_child[1], 1);
    ::setenv(kReportTo, report.c_str(), 1);
    ::execl(copy.c_str(), copy.c_str(), nullptr);
    ::_exit(127);
  }
  ::close(to_child[0]);
  ::close(from_child[1]);
  FILE* out = ::fdopen(from_child[0], "r");
  char line[256] = "";
  while (std::fgets(line, sizeof line, out) && std::string(line) != "started\n") {
  }
  EXPECT_EQ(std::string(line), "started\n");

  // A new file renamed over the running one, as an install does.
  fs::copy_file(copy, copy + ".new");
  fs::rename(copy + ".new", copy);
  ASSERT_EQ(::write(to_child[1], "replaced\n", 9), 9);
  ::close(to_child[1]);
  while (std::fgets(line, sizeof line, out)) {
  }
  std::fclose(out);
  EXPECT_EQ(WaitFor(child), 0);
  EXPECT_EQ(TempDir::ReadFile(report), copy + "\n" + dir.File("settings_tests.ini") + "\n");
}

// An executable whose full path is longer than the kernel can name it
// (/proc/self/exe then fails), started by a relative path from a folder
// halfway down: its settings file is still the one beside it, by its full
// path, and never one in the current folder.
TEST(SettingsPathOfADeepExecutable, StaysBesideTheExecutable) {
  for (std::size_t length : {4096u, 6000u}) {
    SCOPED_TRACE(length);
    TempDir dir;
    const std::string name = "/settings_tests";
    const std::string folder = MakeDeepFolder(dir.path().string(), length, name.size());
    ASSERT_FALSE(folder.empty());
    const std::string halfway =
        folder.substr(0, folder.find('/', dir.path().string().size() + 2000));
    const std::string relative = folder.substr(halfway.size() + 1) + name;
    UniqueFd deep = OpenFolder(AT_FDCWD, folder);
    {
      UniqueFd copy(::openat(deep.get(), "settings_tests", O_WRONLY | O_CREAT | O_CLOEXEC, 0755));
      ASSERT_TRUE(copy.valid());
      const std::string bytes = TempDir::ReadFile(ExecutablePath());
      ASSERT_EQ(::write(copy.get(), bytes.data(), bytes.size()),
                static_cast<ssize_t>(bytes.size()));
    }
    const std::string report = dir.File("report");
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      UniqueFd start = OpenFolder(AT_FDCWD, halfway);
      if (::fchdir(start.get()) != 0) ::_exit(126);
      ::setenv(kReportTo, report.c_str(), 1);
      ::setenv(kAtOnce, "1", 1);
      ::execl(relative.c_str(), relative.c_str(), nullptr);
      ::_exit(127);
    }
    EXPECT_EQ(WaitFor(child), 0);
    EXPECT_EQ(TempDir::ReadFile(report), folder + name + "\n" + folder + "/settings_tests.ini\n");
  }
}

}  // namespace
