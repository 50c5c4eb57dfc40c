#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "rotation/launch_call.h"
#include "settings/testing/temp_dir.h"

namespace {

// Started programs are detached, so the tests wait for the marker a program
// leaves, up to a generous limit.
std::string WaitForFile(const std::string& file) {
  for (int i = 0; i < 500; ++i) {
    if (std::filesystem::exists(file)) {
      std::string text = TempDir::ReadFile(file);
      if (text.find("END\n") != std::string::npos) return text;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return "<nothing>";
}

class LaunchCallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* path = std::getenv("PATH");
    saved_path_ = path ? path : "";
    setenv("PATH", (dir_.path() / "bin").c_str(), 1);
    std::filesystem::create_directory(dir_.path() / "bin");
  }
  void TearDown() override { setenv("PATH", saved_path_.c_str(), 1); }

  // A program that records its arguments, its parent, its session, its
  // standard input and whether it inherited descriptor 57.
  std::string MakeRecorder(const std::string& relative, const std::string& marker) {
    std::string file = dir_.File(relative);
    TempDir::WriteFile(file,
                       "#!/bin/sh\n"
                       "{ echo \"args=$#:$*\"; echo \"ppid=$PPID\";"
                       " read -r stat < /proc/$$/stat; stat=${stat##*) }; set -- $stat;"
                       " echo \"sid=$4\";"
                       " echo \"stdin=$(/usr/bin/readlink /proc/$$/fd/0)\";"
                       " if [ -e /proc/$$/fd/57 ]; then echo inherited; fi;"
                       " echo END; } > '" +
                           marker + "'\n");
    chmod(file.c_str(), 0755);
    return file;
  }

  TempDir dir_;
  std::string saved_path_;
};

TEST_F(LaunchCallTest, StartsAnExecutablePathWithoutArgumentsDetached) {
  std::string marker = dir_.File("ran");
  // A descriptor without close-on-exec must not reach the program either.
  int opened = open("/dev/null", O_RDONLY);
  int leaked = dup2(opened, 57);
  close(opened);
  LaunchCall(MakeRecorder("program one", marker));
  // Whatever helped to start it is gone: nothing is left for us to reap.
  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
  std::string record = WaitForFile(marker);
  close(leaked);

  EXPECT_NE(record.find("args=0:\n"), std::string::npos) << record;
  EXPECT_EQ(record.find("ppid=" + std::to_string(getpid()) + "\n"), std::string::npos) << record;
  EXPECT_NE(record.find("sid="), std::string::npos) << record;
  EXPECT_EQ(record.find("sid=" + std::to_string(getsid(0)) + "\n"), std::string::npos) << record;
  EXPECT_NE(record.find("stdin=/dev/null"), std::string::npos) << record;
  EXPECT_EQ(record.find("inherited"), std::string::npos) << record;
}

TEST_F(LaunchCallTest, FindsABareNameOnPath) {
  std::string marker = dir_.File("ran");
  MakeRecorder("bin/daily-tool", marker);
  LaunchCall("daily-tool");
  EXPECT_NE(WaitForFile(marker).find("args=0:"), std::string::npos);
}

TEST_F(LaunchCallTest, HandsOtherTextsWholeToTheOpener) {
  std::string marker = dir_.File("opened");
  MakeRecorder("bin/xdg-open", marker);
  // Neither split at the blank nor passed through a shell.
  LaunchCall("notes.txt; touch pwned");
  EXPECT_NE(WaitForFile(marker).find("args=1:notes.txt; touch pwned\n"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists("pwned"));
}

TEST_F(LaunchCallTest, ANonExecutablePathGoesToTheOpener) {
  std::string marker = dir_.File("opened");
  MakeRecorder("bin/xdg-open", marker);
  std::string document = dir_.File("letter.txt");
  TempDir::WriteFile(document, "hello");
  LaunchCall(document);
  EXPECT_NE(WaitForFile(marker).find("args=1:" + document + "\n"), std::string::npos);
}

TEST_F(LaunchCallTest, EmptyTextOrNoOpenerStartsNothing) {
  LaunchCall("");
  LaunchCall("unknown-thing");  // no opener installed on this PATH
  std::string marker = dir_.File("opened");
  MakeRecorder("bin/xdg-open", marker);
  LaunchCall("");
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(std::filesystem::exists(marker));
}

}  // namespace
