// The decision's guard on Linux: a lock file beside the settings file,
// exclusive between processes and between guards of one process, given up
// by a holder that ends however it ends, and waited for only so long.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "rotation/decision_guard.h"
#include "settings/testing/temp_dir.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Long enough to show that the guard is held; the wait ends there.
constexpr auto kShortWait = 100ms;

class DecisionGuardTest : public ::testing::Test {
 protected:
  ~DecisionGuardTest() override {
    for (int fd : {held_[0], held_[1], release_[0], release_[1]}) {
      if (fd >= 0) close(fd);
    }
  }

  // A process of its own that enters the guard, says so, and then, when
  // told, says that it leaves and leaves it.
  pid_t StartHolder() {
    if (pipe(held_) != 0 || pipe(release_) != 0) return -1;
    pid_t holder = fork();
    if (holder == 0) {
      auto guard = SystemDecisionGuard();
      char byte = guard->Enter(settings_) ? 'h' : 'n';
      if (write(held_[1], &byte, 1) != 1) _exit(1);
      if (read(release_[0], &byte, 1) != 1) _exit(0);  // kept until killed
      byte = 'l';
      if (write(held_[1], &byte, 1) != 1) _exit(1);
      guard->Leave();
      _exit(0);
    }
    char byte = 0;
    EXPECT_EQ(read(held_[0], &byte, 1), 1);
    EXPECT_EQ(byte, 'h') << "the holder got the guard";
    return holder;
  }

  TempDir dir_;
  const std::string settings_ = dir_.File("tolvane-loader.ini");
  int held_[2] = {-1, -1};
  int release_[2] = {-1, -1};
};

TEST_F(DecisionGuardTest, AnotherProcessWaitsUntilTheHolderLeaves) {
  pid_t holder = StartHolder();
  auto guard = SystemDecisionGuard(kShortWait);
  EXPECT_FALSE(guard->Enter(settings_)) << "held by the other process";

  bool entered = false;
  bool holder_had_left = false;
  std::thread waiter([&] {
    entered = SystemDecisionGuard()->Enter(settings_);
    char byte = 0;
    holder_had_left = read(held_[0], &byte, 1) == 1 && byte == 'l';
  });
  char release = 'r';
  ASSERT_EQ(write(release_[1], &release, 1), 1);
  waiter.join();
  EXPECT_TRUE(entered);
  EXPECT_TRUE(holder_had_left) << "the waiter got in only once the holder was leaving";
  EXPECT_EQ(waitpid(holder, nullptr, 0), holder);
}

TEST_F(DecisionGuardTest, AHolderThatIsKilledLetsTheNextOneIn) {
  pid_t holder = StartHolder();
  kill(holder, SIGKILL);
  EXPECT_EQ(waitpid(holder, nullptr, 0), holder);
  EXPECT_TRUE(SystemDecisionGuard(kShortWait)->Enter(settings_));
}

TEST_F(DecisionGuardTest, TwoGuardsOfOneProcessKeepEachOtherOut) {
  auto first = SystemDecisionGuard();
  auto second = SystemDecisionGuard(kShortWait);
  ASSERT_TRUE(first->Enter(settings_));
  EXPECT_FALSE(second->Enter(settings_));
  // Another settings file has a guard of its own.
  EXPECT_TRUE(second->Enter(dir_.File("other.ini")));
  second->Leave();
  first->Leave();
  EXPECT_TRUE(second->Enter(settings_));
  second->Leave();
}

TEST_F(DecisionGuardTest, TheLockFileIsHiddenBesideTheSettingsFileAndKept) {
  auto guard = SystemDecisionGuard();
  ASSERT_TRUE(guard->Enter(settings_));
  // The settings file replaced while the guard is held, as every write does.
  TempDir::WriteFile(settings_ + ".new", "[Next]\n");
  fs::rename(settings_ + ".new", settings_);
  EXPECT_FALSE(SystemDecisionGuard(kShortWait)->Enter(settings_)) << "still guarded";
  guard->Leave();
  EXPECT_TRUE(fs::is_regular_file(dir_.File(".tolvane-loader.ini.lock")));
  EXPECT_EQ(fs::file_size(dir_.File(".tolvane-loader.ini.lock")), 0u);
}

TEST_F(DecisionGuardTest, NoGuardWhereTheLockFileIsNoPlainFile) {
  const std::string lock = dir_.File(".tolvane-loader.ini.lock");
  struct Case {
    const char* name;
    void (*make)(const std::string& lock, const std::string& elsewhere);
  };
  const Case cases[] = {
      {"a FIFO, which must not block the start",
       [](const std::string& at, const std::string&) { mkfifo(at.c_str(), 0644); }},
      {"a folder", [](const std::string& at, const std::string&) { fs::create_directory(at); }},
      {"a link, which is not followed",
       [](const std::string& at, const std::string& elsewhere) {
         TempDir::WriteFile(elsewhere, "");
         fs::create_symlink(elsewhere, at);
       }},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    fs::remove_all(lock);
    row.make(lock, dir_.File("elsewhere"));
    EXPECT_FALSE(SystemDecisionGuard()->Enter(settings_));
  }
}

}  // namespace
