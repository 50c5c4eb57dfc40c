// The decision's guard on Linux: a lock file beside the settings file,
// exclusive between processes and between guards of one process, given up
// by a holder that ends however it ends, and waited for only so long.

#include <fcntl.h>
#include <gmock/gmock.h>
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
#include "settings/file_folder_posix.h"
#include "settings/testing/deep_folder_posix.h"
#include "settings/testing/folder_contents.h"
#include "settings/testing/temp_dir.h"
#include "settings/testing/unprivileged_posix.h"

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

// A lock file that another user put in a folder that others may write is
// not used, and a start says so on standard error rather than decide
// unguarded without a word; the user's own there is.
TEST_F(DecisionGuardTest, AnotherUsersLockFileInASharedFolderIsNotUsedAndTheStartSaysSo) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to have files of a second user";
  struct Case {
    const char* name;
    mode_t folder_mode;
    bool planted_by_another_user;
    bool entered;
  };
  const Case cases[] = {
      {"another user's in a sticky folder that everyone may write", 01777, true, false},
      {"another user's in a folder that everyone may write", 0777, true, false},
      {"the user's own there", 01777, false, true},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    TempDir dir;
    const std::string shared = dir.File("shared");
    fs::create_directory(shared);
    ASSERT_EQ(chmod(shared.c_str(), row.folder_mode), 0);
    const std::string lock = shared + "/.tolvane-loader.ini.lock";
    auto plant = [&] {
      int fd = open(lock.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
      return fd >= 0 && close(fd) == 0;
    };
    ASSERT_EQ(row.planted_by_another_user ? RunAsNobody(plant) : (plant() ? 0 : 1), 0);

    testing::internal::CaptureStderr();
    auto guard = SystemDecisionGuard(kShortWait);
    EXPECT_EQ(guard->Enter(shared + "/tolvane-loader.ini"), row.entered);
    const std::string said = testing::internal::GetCapturedStderr();
    if (row.entered) {
      EXPECT_EQ(said, "");
      guard->Leave();
    } else {
      EXPECT_THAT(said, testing::StartsWith("tolvane-loader: the lock file beside " + shared +
                                            "/tolvane-loader.ini cannot be used"));
    }
  }
}

// Where the system cannot tell the launcher's path, the settings path is
// empty: the start says that the lock file's folder is unknown, rather than
// name none.
TEST_F(DecisionGuardTest, NoSettingsPathGivesNoGuardAndTheStartSaysWhy) {
  testing::internal::CaptureStderr();
  auto guard = SystemDecisionGuard(kShortWait);
  EXPECT_FALSE(guard->Enter(""));
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "tolvane-loader: the settings file's folder is unknown (the system cannot tell where "
            "this launcher lies); the daily decision runs without its lock file\n");
  EXPECT_EQ(Entries(fs::current_path().string()).count(".tolvane-loader.ini.lock"), 0u);
}

// Paths the kernel does not take at once: the lock file is opened in the
// settings file's folder by its descriptor, so a settings path of 4,094 or
// 4,095 bytes (whose lock file's path is longer than PATH_MAX) is guarded
// as any other, and so is one deeper still.
TEST_F(DecisionGuardTest, ALongPathIsGuardedInItsOwnFolder) {
  for (std::size_t length : {4094u, 4095u, 9000u}) {
    SCOPED_TRACE(length);
    TempDir dir;
    const std::string name = "/tolvane-loader.ini";
    const std::string folder = MakeDeepFolder(dir.path().string(), length, name.size());
    ASSERT_FALSE(folder.empty());
    const std::string settings = folder + name;
    ASSERT_EQ(settings.size(), length);

    auto guard = SystemDecisionGuard();
    ASSERT_TRUE(guard->Enter(settings));
    EXPECT_FALSE(SystemDecisionGuard(kShortWait)->Enter(settings)) << "held";
    UniqueFd deep = OpenFolder(AT_FDCWD, folder);
    struct stat status {};
    EXPECT_EQ(fstatat(deep.get(), ".tolvane-loader.ini.lock", &status, AT_SYMLINK_NOFOLLOW), 0);
    guard->Leave();
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1)
        << "nothing beside the deep folder's first";
  }
}

// A program the decision starts never holds the lock: the descriptor is
// closed on exec.
TEST_F(DecisionGuardTest, TheLockFileIsClosedOnExec) {
  auto guard = SystemDecisionGuard();
  ASSERT_TRUE(guard->Enter(settings_));
  struct stat lock {};
  ASSERT_EQ(stat(dir_.File(".tolvane-loader.ini.lock").c_str(), &lock), 0);
  int open_descriptors = 0;
  for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
    struct stat status {};
    const int fd = std::stoi(entry.path().filename().string());
    if (fstat(fd, &status) != 0 || status.st_ino != lock.st_ino || status.st_dev != lock.st_dev) {
      continue;
    }
    ++open_descriptors;
    EXPECT_NE(fcntl(fd, F_GETFD) & FD_CLOEXEC, 0) << "descriptor " << fd;
  }
  EXPECT_EQ(open_descriptors, 1);
  guard->Leave();
}

}  // namespace
