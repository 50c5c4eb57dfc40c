// The order of a start's last steps, as the system sees them (strace -f of
// the built launcher on Qt's offscreen platform): after the rename that puts
// the settings file's last version in place, the settings folder is flushed
// (fsync of the folder it was renamed in), and only then does the process
// end - whether it ends by the quick exit or through every destructor.

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/e2e/launcher_environment_posix.h"
#include "settings/testing/temp_dir.h"

namespace {

namespace fs = std::filesystem;

struct Start {
  const char* what;
  std::vector<std::string> arguments;
  const char* script;  // what the test plugin plays; "" for nothing
};
void PrintTo(const Start& start, std::ostream* out) { *out << start.what; }

/// The system calls of the launcher itself, the first process of the trace,
/// each whole: a call that strace split where another thread's came between
/// ("fsync(7 <unfinished ...>", then "<... fsync resumed>) = 0") joined again
/// where it ends.
std::vector<std::string> LauncherCalls(const std::string& trace) {
  const std::string unfinished = " <unfinished ...>";
  std::istringstream lines(trace);
  std::vector<std::string> calls;
  std::string launcher;
  std::string pending;
  for (std::string line; std::getline(lines, line);) {
    std::string pid = line.substr(0, line.find(' '));
    if (launcher.empty()) launcher = pid;
    if (pid != launcher) continue;
    std::string call = line.substr(line.find_first_not_of(' ', pid.size()));
    if (call.size() > unfinished.size() &&
        call.compare(call.size() - unfinished.size(), unfinished.size(), unfinished) == 0) {
      pending = call.substr(0, call.size() - unfinished.size());
      continue;
    }
    if (call.rfind("<... ", 0) == 0 && call.find(" resumed>") != std::string::npos) {
      call = pending + call.substr(call.find(" resumed>") + 9);
    }
    calls.push_back(call);
  }
  return calls;
}

/// Where the steps came in the launcher's calls: the last rename onto the
/// settings file, the first flush of that rename's folder after it (with no
/// close of the folder between), the end of the process. -1 for none.
struct Steps {
  int last_rename = -1;
  int folder_flush = -1;
  int end = -1;
};

Steps Order(const std::vector<std::string>& calls) {
  Steps steps;
  const std::regex rename(R"(^renameat2?\((\d+), "[^"]*", \1, "tolvane-loader\.ini".*= 0$)");
  std::string folder;
  for (int i = 0; i < static_cast<int>(calls.size()); ++i) {
    std::smatch match;
    if (std::regex_match(calls[i], match, rename)) {
      steps.last_rename = i;
      steps.folder_flush = -1;
      folder = match[1];
    } else if (!folder.empty() && steps.folder_flush == -1 &&
               (calls[i].rfind("fsync(" + folder + ")", 0) == 0 ||
                calls[i].rfind("fdatasync(" + folder + ")", 0) == 0)) {
      steps.folder_flush = i;
    } else if (!folder.empty() && steps.folder_flush == -1 &&
               calls[i].rfind("close(" + folder + ")", 0) == 0) {
      folder.clear();  // closed unflushed
    } else if (calls[i].rfind("exit_group(", 0) == 0) {
      steps.end = i;
    }
  }
  return steps;
}

class SettingsCommitOrder : public ::testing::TestWithParam<Start> {
 protected:
  SettingsCommitOrder() {
    fs::copy_file(TOLVANE_LAUNCHER, launcher_);
    fs::copy_file(TOLVANE_RECORDER, program_);
    TempDir::WriteFile(folder_.File("tolvane-loader.ini"),
                       "[First]\nFirst=No\n[Programs]\nTotal=0\n0=" + program_ + "\n");
  }

  /// Runs the launcher under strace to its end; its exit code.
  int RunTraced(const Start& start) {
    std::vector<std::string> command = {
        "strace",
        "-f",
        "-qq",
        "-e",
        "trace=renameat,renameat2,rename,fsync,fdatasync,close,exit_group",
        "-o",
        trace_,
        launcher_};
    command.insert(command.end(), start.arguments.begin(), start.arguments.end());
    std::vector<std::string> environment = LauncherEnvironmentWithoutDisplay();
    // The leak check of a sanitizer build cannot run under ptrace; every
    // other test of the launcher makes it.
    for (std::string& variable : environment) {
      if (variable.rfind("ASAN_OPTIONS=", 0) == 0) variable += ":detect_leaks=0";
    }
    environment.push_back("QT_QPA_PLATFORM=offscreen");
    environment.push_back(std::string("QT_PLUGIN_PATH=") + TOLVANE_PLUGIN_PATH);
    if (*start.script) {
      const std::string script = folder_.File("script");
      TempDir::WriteFile(script, start.script);
      environment.push_back("QT_QPA_GENERIC_PLUGINS=tolvanedriver:" + script);
    }
    std::vector<char*> argv, envp;
    for (std::string& word : command) argv.push_back(word.data());
    for (std::string& variable : environment) envp.push_back(variable.data());
    argv.push_back(nullptr);
    envp.push_back(nullptr);
    pid_t child = -1;
    if (posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) return -1;
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  TempDir folder_;
  std::string launcher_ = folder_.File("tolvane-loader");
  std::string program_ = folder_.File("due");
  std::string trace_ = folder_.File("trace");
};

TEST_P(SettingsCommitOrder, TheFolderIsFlushedAfterTheLastWriteBeforeTheProcessEnds) {
  ASSERT_EQ(RunTraced(GetParam()), 0) << TempDir::ReadFile(trace_);
  const std::vector<std::string> calls = LauncherCalls(TempDir::ReadFile(trace_));
  const Steps steps = Order(calls);
  ASSERT_GE(steps.last_rename, 0) << "the start wrote its settings";
  ASSERT_GE(steps.end, 0) << "the process ended";
  EXPECT_GT(steps.folder_flush, steps.last_rename) << "the folder is flushed after the last rename";
  EXPECT_LT(steps.folder_flush, steps.end) << "before the process ends";
  if (::testing::Test::HasFailure()) {
    for (const std::string& call : calls) std::cerr << call << "\n";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Starts, SettingsCommitOrder,
    ::testing::Values(Start{"AnOrdinaryStart", {}, ""},
                      Start{"OkInSetup", {"--setup"}, "wait frmNewUser\nclick BitBtn1\nbox\n"}),
    [](const ::testing::TestParamInfo<Start>& info) { return std::string(info.param.what); });

}  // namespace
