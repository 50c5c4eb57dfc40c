// What a launched program is handed, whatever the launcher itself was
// started holding: descriptors 0, 1 and 2 and no other, each /dev/null open
// for reading and writing, so that a program that writes to its standard
// output or error, or reads its input, gets no error. The built launcher is
// started as a process with descriptors left open that are not
// close-on-exec, as a careless parent leaves them, and launches the
// recorder (launch_recorder_posix.cpp), which writes down what it got.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "app/e2e/launcher_environment_posix.h"
#include "settings/testing/temp_dir.h"

namespace {

namespace fs = std::filesystem;

struct Held {
  const char* what;
  std::vector<int> extra;  // descriptors left open in the launcher, beyond 0 to 2
  bool streams_closed;     // the launcher starts without descriptors 0 to 2
};
void PrintTo(const Held& held, std::ostream* out) { *out << held.what; }

class LaunchedProgramDescriptors : public ::testing::TestWithParam<Held> {
 protected:
  LaunchedProgramDescriptors() {
    fs::copy_file(TOLVANE_LAUNCHER, launcher_);
    fs::copy_file(TOLVANE_RECORDER, program_);
    TempDir::WriteFile(program_ + ".descriptors", "");
    TempDir::WriteFile(folder_.File("tolvane-loader.ini"),
                       "[First]\nFirst=No\n[Programs]\nTotal=0\n0=" + program_ + "\n");
  }

  /// Starts the launcher holding what the row says and waits for its end;
  /// its exit code.
  int RunLauncher(const Held& held) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string own = folder_.File("launcher-streams");
    for (int fd = 0; fd < 3; ++fd) {
      if (held.streams_closed) {
        posix_spawn_file_actions_addclose(&actions, fd);
      } else {
        posix_spawn_file_actions_addopen(&actions, fd, own.c_str(), O_RDWR | O_CREAT | O_APPEND,
                                         0600);
      }
    }
    // A descriptor of the test's own, close-on-exec, given to the launcher
    // at each number by dup2, which leaves the copy without close-on-exec.
    const std::string held_file = folder_.File("held");
    int source = open(held_file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    for (int fd : held.extra) posix_spawn_file_actions_adddup2(&actions, source, fd);

    std::vector<std::string> environment = LauncherEnvironmentWithoutDisplay();
    environment.push_back("QT_QPA_PLATFORM=offscreen");
    std::vector<char*> envp;
    for (std::string& variable : environment) envp.push_back(variable.data());
    envp.push_back(nullptr);
    std::string program = launcher_;
    char* argv[] = {program.data(), nullptr};

    pid_t child = -1;
    int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(source);
    if (spawned != 0) return -1;
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  /// The recorder's line, once it has written it.
  std::string Recorded() {
    std::string text;
    for (int i = 0; i < 1000; ++i) {
      text = TempDir::ReadFile(program_ + ".descriptors");
      if (text.find('\n') != std::string::npos) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return text;
  }

  TempDir folder_;
  std::string launcher_ = folder_.File("tolvane-loader");
  std::string program_ = folder_.File("due");
};

TEST_P(LaunchedProgramDescriptors, AreTheStandardStreamsOnDevNullForReadingAndWritingAlone) {
  ASSERT_EQ(RunLauncher(GetParam()), 0) << GetParam().what << "\n"
                                        << TempDir::ReadFile(folder_.File("launcher-streams"));
  EXPECT_EQ(Recorded(), "open=0,1,2 modes=rw,rw,rw stdout=written stderr=written stdin=end\n")
      << GetParam().what;
  EXPECT_EQ(TempDir::ReadFile(folder_.File("held")), "") << "nothing reached the held file";
}

INSTANTIATE_TEST_SUITE_P(LauncherStartedWith, LaunchedProgramDescriptors,
                         ::testing::Values(Held{"descriptor 3", {3}, false},
                                           Held{"descriptors 3, 4 and 200", {3, 4, 200}, false},
                                           Held{"descriptor 3 and no standard streams", {3}, true}),
                         [](const ::testing::TestParamInfo<Held>& info) {
                           std::string name;
                           for (const char* c = info.param.what; *c; ++c) {
                             if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                           }
                           return name;
                         });

}  // namespace
