// The quick exit, in a process of its own each time: it ends the process
// with exit code 0 and C stdio flushed where the back end says the teardown
// does nothing the user would notice, and returns where it says otherwise.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "app/quick_exit.h"
#include "settings/testing/temp_dir.h"
#include "toolkit/testing/fake_backend.h"

namespace {

class TeardownBackend : public FakeBackend {
 public:
  TeardownBackend(bool visible, bool may_hang) : visible_(visible), may_hang_(may_hang) {}
  bool TeardownIsVisible() const override { return visible_; }
  bool TeardownMayHang() const override { return may_hang_; }

 private:
  bool visible_;
  bool may_hang_;
};

// What a child process left when the quick exit was asked for, with
// standard output on a file (so fully buffered) holding unflushed text.
struct Ending {
  int exit_code = -1;
  std::string standard_output;
};

constexpr int kReturned = 42;

Ending EndWithTeardown(bool visible, bool may_hang = false) {
  TempDir dir;
  const std::string output = dir.File("stdout");
  Ending ending;
  std::fflush(nullptr);
  pid_t child = fork();
  if (child == 0) {
    if (!std::freopen(output.c_str(), "w", stdout)) _exit(126);
    std::fputs("still in the buffer", stdout);
    TeardownBackend backend(visible, may_hang);
    EndUnlessTeardownMatters(backend);
    _exit(kReturned);  // without flushing: what reaches the file was flushed before
  }
  int status = 0;
  waitpid(child, &status, 0);
  ending.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  ending.standard_output = TempDir::ReadFile(output);
  return ending;
}

TEST(QuickExit, EndsAtOnceWithStdioFlushedWhereTheTeardownIsNotVisible) {
  Ending ending = EndWithTeardown(false);
  EXPECT_EQ(ending.exit_code, 0);
  EXPECT_EQ(ending.standard_output, "still in the buffer");
}

TEST(QuickExit, ReturnsWhereTheBackEndSaysTheTeardownIsVisible) {
  Ending ending = EndWithTeardown(true);
  EXPECT_EQ(ending.exit_code, kReturned) << "the caller ends through every destructor";
  EXPECT_EQ(ending.standard_output, "") << "nothing flushed on this path";
}

TEST(QuickExit, EndsAtOnceWhereTheTeardownMayHangThoughItIsVisible) {
  Ending ending = EndWithTeardown(true, true);
  EXPECT_EQ(ending.exit_code, 0);
  EXPECT_EQ(ending.standard_output, "still in the buffer");
}

}  // namespace
