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
#include "settings/settings_path.h"
#include "settings/testing/temp_dir.h"
#include "settings/testing/unprivileged_posix.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kReportTo = "TOLVANE_TEST_REPORT_PATHS_TO";

// The copy that the test starts does only this, after main has begun and
// before any test runs: once the test has replaced the copy's file (it says
// so on standard input), it tells its paths and ends.
class ReplacedCopy : public ::testing::Environment {
 public:
  void SetUp() override {
    const char* report = std::getenv(kReportTo);
    if (!report) return;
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

}  // namespace
