/*
 * Tests the bounded lock wait on a real file in a temporary folder. The fixture keeps one
 * descriptor open for the lock under test, while a LockHolder competes for the same file and each
 * test picks its own time limit.
 */
#include "settings/file_lock_posix.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include "settings/testing/lock_holder_posix.h"
#include "settings/testing/temp_dir.h"
#include "settings/unique_fd_posix.h"

namespace {

using namespace std::chrono_literals;

class LockWaitTest : public ::testing::Test {
 protected:
  LockWaitTest() : file_(dir_.File("loader.ini")) {
    TempDir::WriteFile(file_, "[A]\n");
    fd_.Reset(::open(file_.c_str(), O_RDONLY | O_CLOEXEC));
  }

  // Whether another process could take the lock now.
  bool OthersCanLock(int operation) {
    pid_t child = ::fork();
    if (child == 0) {
      // The file is opened anew because flock belongs to the open file description: the inherited
      // descriptor would share the fixture's lock and never conflict with it.
      int fd = ::open(file_.c_str(), O_RDONLY);
      ::_exit(::flock(fd, operation | LOCK_NB) == 0 ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

  TempDir dir_;
  std::string file_;
  UniqueFd fd_;
};

TEST_F(LockWaitTest, FreeLockIsTakenAndGivenUp) {
  // No time is needed for a free lock, since Lock tries once before it looks at the time left.
  LockWait wait(0ms);
  ASSERT_TRUE(wait.Lock(fd_.get(), LockWait::Kind::kExclusive));
  EXPECT_FALSE(OthersCanLock(LOCK_SH));
  Unlock(fd_.get());
  EXPECT_TRUE(OthersCanLock(LOCK_EX));
}

TEST_F(LockWaitTest, HeldLockIsWaitedForUntilTheTimeIsSpent) {
  LockHolder holder(file_, LockHolder::Kind::kExclusive);
  LockWait wait(100ms);
  EXPECT_FALSE(wait.Lock(fd_.get(), LockWait::Kind::kExclusive));
  EXPECT_FALSE(wait.TimeLeft());
  // Once spent, the time is spent for every later lock as well.
  EXPECT_FALSE(wait.Lock(fd_.get(), LockWait::Kind::kShared));
}

TEST_F(LockWaitTest, LockLetGoWhileWaitingIsTaken) {
  LockHolder holder(file_, LockHolder::Kind::kExclusive, 150ms);
  // The limit is far above the 150 ms hold, so a slow machine does not spend it.
  LockWait wait(60s);
  EXPECT_TRUE(wait.Lock(fd_.get(), LockWait::Kind::kExclusive));
  EXPECT_TRUE(wait.TimeLeft());
}

TEST_F(LockWaitTest, WaitsThatEndWithTheLockTakeNoTime) {
  // Each wait of about 800 ms fits into 2 s, but three make 2.4 s. The last succeeds only because
  // Lock restores the time after a wait that ends with the lock.
  LockWait wait(2s);
  // Other writers in turn, each holding the lock for a moment: together
  // longer than the time there is.
  for (int writer = 0; writer < 3; ++writer) {
    LockHolder holder(file_, LockHolder::Kind::kExclusive, 800ms);
    EXPECT_TRUE(wait.Lock(fd_.get(), LockWait::Kind::kExclusive)) << "writer " << writer;
    // Without this the next holder would find the file still locked by this test.
    Unlock(fd_.get());
  }
  EXPECT_TRUE(wait.TimeLeft());
}

TEST_F(LockWaitTest, SharedLocksDoNotWaitForEachOther) {
  LockHolder holder(file_, LockHolder::Kind::kShared);
  LockWait wait(0ms);
  EXPECT_TRUE(wait.Lock(fd_.get(), LockWait::Kind::kShared));
  Unlock(fd_.get());
  // The shared lock of this test is already given up, so it is the holder's that refuses the
  // exclusive one.
  EXPECT_FALSE(wait.Lock(fd_.get(), LockWait::Kind::kExclusive));
}

}  // namespace
