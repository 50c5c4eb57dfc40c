#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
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

// The children a test started, reaped: the launched programs are children
// of the caller, and a test is a long-lived caller.
void ReapChildren() {
  while (waitpid(-1, nullptr, 0) > 0 || errno == EINTR) {
  }
}

// The test process's standard streams, replaced by files of its own while
// it lives, so that a program that inherits any of them shows it: the test
// runner's own streams may well be /dev/null already.
class OwnStandardStreams {
 public:
  explicit OwnStandardStreams(const TempDir& dir) {
    for (int fd = 0; fd < 3; ++fd) {
      saved_[fd] = dup(fd);
      std::string file = dir.File("test-stream-" + std::to_string(fd));
      int own = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
      dup2(own, fd);
      close(own);
    }
  }
  ~OwnStandardStreams() {
    for (int fd = 0; fd < 3; ++fd) {
      dup2(saved_[fd], fd);
      close(saved_[fd]);
    }
  }

 private:
  int saved_[3];
};

class LaunchCallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* path = std::getenv("PATH");
    saved_path_ = path ? path : "";
    setenv("PATH", (dir_.path() / "bin").c_str(), 1);
    std::filesystem::create_directory(dir_.path() / "bin");
  }
  void TearDown() override {
    ReapChildren();
    setenv("PATH", saved_path_.c_str(), 1);
  }

  // A program that records its arguments, its process, parent, session and
  // controlling terminal (fields 1, 4, 6 and 7 of /proc/PID/stat), its
  // standard streams, whether it inherited descriptor 57, the signals it
  // has blocked and ignored, its current folder and the value of
  // LAUNCH_TEST_SETTING in its environment.
  std::string MakeRecorder(const std::string& relative, const std::string& marker) {
    std::string file = dir_.File(relative);
    TempDir::WriteFile(file,
                       "#!/bin/sh\n"
                       "streams=\"fd0=$(/usr/bin/readlink /proc/$$/fd/0)"
                       " fd1=$(/usr/bin/readlink /proc/$$/fd/1)"
                       " fd2=$(/usr/bin/readlink /proc/$$/fd/2)\"\n"
                       "{ echo \"args=$#:$*\"; echo \"ppid=$PPID\";"
                       " read -r stat < /proc/$$/stat; echo \"pid=${stat%% *}\";"
                       " stat=${stat##*) }; set -- $stat;"
                       " echo \"sid=$4\"; echo \"tty=$5\";"
                       " echo \"$streams\";"
                       " if [ -e /proc/$$/fd/57 ]; then echo inherited; fi;"
                       " while read -r name value; do case $name in SigBlk:|SigIgn:)"
                       " echo \"$name=$value\";; esac; done < /proc/$$/status;"
                       " echo \"cwd=$(/usr/bin/readlink /proc/$$/cwd)\";"
                       " echo \"setting=${LAUNCH_TEST_SETTING-<unset>}\";"
                       " echo END; } > '" +
                           marker + "'\n");
    chmod(file.c_str(), 0755);
    return file;
  }

  TempDir dir_;
  std::string saved_path_;
};

// The value recorded under `name` ("name=value" on a line of its own).
std::string Recorded(const std::string& record, const std::string& name) {
  const std::string lines = "\n" + record;
  size_t at = lines.find("\n" + name + "=");
  if (at == std::string::npos) return "<none>";
  size_t from = at + name.size() + 2;
  return lines.substr(from, lines.find('\n', from) - from);
}

// Signals 1 to 31 of a signal set as /proc/PID/status shows it in hex.
unsigned long long StandardSignals(const std::string& hex) {
  return std::stoull(hex, nullptr, 16) & 0x7fffffffull;
}

TEST_F(LaunchCallTest, StartsAnExecutablePathWithoutArgumentsDetached) {
  std::string marker = dir_.File("ran");
  std::string program = MakeRecorder("program one", marker);
  // A descriptor without close-on-exec must not reach the program either,
  // nor a signal that the caller blocks or ignores.
  int opened = open("/dev/null", O_RDONLY);
  int leaked = dup2(opened, 57);
  close(opened);
  sigset_t blocked;
  sigset_t caller_mask;
  sigemptyset(&blocked);
  sigaddset(&blocked, SIGUSR1);
  pthread_sigmask(SIG_BLOCK, &blocked, &caller_mask);
  struct sigaction ignore {};
  struct sigaction caller_action {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGUSR2, &ignore, &caller_action);
  {
    OwnStandardStreams streams(dir_);
    LaunchCall(program);
  }
  sigaction(SIGUSR2, &caller_action, nullptr);
  pthread_sigmask(SIG_SETMASK, &caller_mask, nullptr);
  std::string record = WaitForFile(marker);
  close(leaked);

  EXPECT_EQ(Recorded(record, "args"), "0:") << record;
  // Our child, which the caller reaps (the launcher leaves that to init),
  // in a session of its own that it leads, with no controlling terminal.
  EXPECT_EQ(Recorded(record, "ppid"), std::to_string(getpid())) << record;
  EXPECT_NE(Recorded(record, "sid"), std::to_string(getsid(0))) << record;
  EXPECT_EQ(Recorded(record, "sid"), Recorded(record, "pid")) << record;
  EXPECT_EQ(Recorded(record, "tty"), "0") << record;
  EXPECT_NE(record.find("fd0=/dev/null fd1=/dev/null fd2=/dev/null\n"), std::string::npos)
      << record;
  EXPECT_EQ(record.find("inherited"), std::string::npos) << record;
  // Of the standard signals none is blocked or ignored. (The C library
  // leaves its own internal real-time signals ignored in the program.)
  EXPECT_EQ(StandardSignals(Recorded(record, "SigBlk:")), 0u) << record;
  EXPECT_EQ(StandardSignals(Recorded(record, "SigIgn:")), 0u) << record;
}

// The program works where the caller works and sees what the caller's
// environment holds (the display, the user's settings): the launch changes
// neither.
TEST_F(LaunchCallTest, AProgramStartsInTheCallersFolderWithTheCallersEnvironment) {
  std::string marker = dir_.File("ran");
  MakeRecorder("bin/daily-tool", marker);
  const std::filesystem::path work = dir_.path() / "work folder";
  std::filesystem::create_directory(work);
  const std::filesystem::path saved = std::filesystem::current_path();
  setenv("LAUNCH_TEST_SETTING", "kept as it is", 1);
  std::filesystem::current_path(work);
  LaunchCall("daily-tool");
  std::filesystem::current_path(saved);
  unsetenv("LAUNCH_TEST_SETTING");
  std::string record = WaitForFile(marker);
  EXPECT_EQ(Recorded(record, "cwd"), std::filesystem::canonical(work).string()) << record;
  EXPECT_EQ(Recorded(record, "setting"), "kept as it is") << record;
}

// The call returns while the program still runs: the program waits for a
// file that the test writes only once the call has returned, and notes
// whether it came (it gives up after a generous limit, so that a call that
// waited for it returns at last and the test ends).
TEST_F(LaunchCallTest, ReturnsWhileTheProgramStillRuns) {
  std::string go = dir_.File("go");
  std::string marker = dir_.File("ran");
  std::string program = dir_.File("waiter");
  const std::string go_is_there = "[ -e '" + go + "' ]";
  std::string script = "#!/bin/sh\ni=0\n";
  script +=
      "while ! " + go_is_there + " && [ $i -lt 3000 ]; do /bin/sleep 0.01; i=$((i+1)); done\n";
  script += "if " + go_is_there + "; then told=yes; else told=no; fi\n";
  script += "{ echo \"told=$told\"; echo END; } > '" + marker + "'\n";
  TempDir::WriteFile(program, script);
  chmod(program.c_str(), 0755);
  EXPECT_EQ(LaunchCall(program), std::nullopt);
  TempDir::WriteFile(go, "");
  std::string record = WaitForFile(marker);
  EXPECT_EQ(Recorded(record, "told"), "yes") << record;
}

TEST_F(LaunchCallTest, FindsABareNameOnPath) {
  std::string marker = dir_.File("ran");
  MakeRecorder("bin/daily-tool", marker);
  LaunchCall("daily-tool");
  EXPECT_NE(WaitForFile(marker).find("args=0:"), std::string::npos);
}

TEST_F(LaunchCallTest, HandsAnAddressWholeToTheOpener) {
  std::string marker = dir_.File("opened");
  MakeRecorder("bin/xdg-open", marker);
  // Neither split at the blank nor passed through a shell.
  EXPECT_EQ(LaunchCall("https://example.org/notes.txt; touch pwned"), std::nullopt);
  EXPECT_NE(WaitForFile(marker).find("args=1:https://example.org/notes.txt; touch pwned\n"),
            std::string::npos);
  EXPECT_FALSE(std::filesystem::exists("pwned"));
}

TEST_F(LaunchCallTest, AFileNamedLikeAnOptionReachesTheOpenerAsAPath) {
  std::string marker = dir_.File("opened");
  MakeRecorder("bin/xdg-open", marker);
  TempDir::WriteFile(dir_.File("--version"), "a document");
  const std::filesystem::path saved = std::filesystem::current_path();
  std::filesystem::current_path(dir_.path());
  std::optional<std::string> reason = LaunchCall("--version");
  std::filesystem::current_path(saved);
  EXPECT_EQ(reason, std::nullopt);
  EXPECT_NE(WaitForFile(marker).find("args=1:./--version\n"), std::string::npos);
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
  EXPECT_EQ(LaunchCall(""), std::nullopt) << "the empty text is no failure";
  EXPECT_NE(LaunchCall("https://example.org"), std::nullopt) << "no opener on this PATH";
  std::string marker = dir_.File("opened");
  MakeRecorder("bin/xdg-open", marker);
  LaunchCall("");
  // Nothing was started at all: there is no child to wait for.
  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
  EXPECT_FALSE(std::filesystem::exists(marker));
}

// What cannot start is said, and nothing is handed on: neither the opener
// nor the program that the first word names is started.
TEST_F(LaunchCallTest, WhatCannotStartIsSaidAndNothingStarts) {
  std::string marker = dir_.File("ran");
  MakeRecorder("bin/xdg-open", marker);
  MakeRecorder("bin/daily-tool", marker);
  for (const char* text : {"daily-tool --fast", "dialy-tool", "--version", "gone/tool"}) {
    std::optional<std::string> reason = LaunchCall(text);
    EXPECT_NE(reason, std::nullopt) << text;
    EXPECT_EQ(reason, WhyLaunchCannotStart(text)) << text << ": one answer for both";
  }
  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
  EXPECT_FALSE(std::filesystem::exists(marker));
}

}  // namespace
