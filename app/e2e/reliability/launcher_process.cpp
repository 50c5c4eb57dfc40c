/*
 * Runs the built launcher as a child process and turns its end into a LaunchOutcome. Start builds
 * the command, environment and file names before it forks; the child then waits at a gate if one
 * is given and executes the command. Wait polls that child until it ends or passes its limit, then
 * reads back the files named by the same index. So Wait needs the options and index that Start was
 * given, and starts that run side by side need different indexes.
 */
#include "app/e2e/reliability/launcher_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include "app/e2e/launcher_environment_posix.h"
#include "app/e2e/launcher_exit.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// The test's own environment, on Qt's offscreen platform with the test plugin.
std::vector<std::string> BaseEnvironment() {
  std::vector<std::string> environment = LauncherEnvironmentWithoutDisplay();
  environment.push_back("QT_QPA_PLATFORM=offscreen");
  environment.push_back(std::string("QT_PLUGIN_PATH=") + TOLVANE_PLUGIN_PATH);
  return environment;
}

}  // namespace

// A death by signal 11 is recorded as 139 and fails the range check, as does the initial -1. The
// text is searched too, because a sanitizer's report need not change the exit code.
bool LaunchOutcome::EndedCleanly() const {
  return !hung && exit_code >= 0 && exit_code < 128 &&
         standard_error.find("Sanitizer") == std::string::npos &&
         standard_error.find("runtime error") == std::string::npos;
}

StartGate::StartGate() {
  int ends[2];
  // Close-on-exec keeps both ends out of the launcher, which would otherwise hold the write end
  // open and the gate shut for the others.
  if (pipe2(ends, O_CLOEXEC) == 0) {
    read_end_ = ends[0];
    write_end_ = ends[1];
  }
}

StartGate::~StartGate() {
  Open();
  if (read_end_ >= 0) close(read_end_);
}

void StartGate::Open() {
  if (write_end_ >= 0) close(write_end_);
  write_end_ = -1;
}

void StartGate::PassInChild() const {
  // Every process holding the write end keeps the gate shut, this one too.
  if (write_end_ >= 0) close(write_end_);
  char byte;
  // Nothing is ever written to the pipe: read blocks while a write end is open and returns 0 once
  // the last one is closed.
  while (read(read_end_, &byte, 1) > 0) {
  }
}

LauncherFolder::LauncherFolder() : LauncherFolder("") {}

// temp_ is declared before folder_, so it exists by the time its path is taken here.
LauncherFolder::LauncherFolder(const std::string& folder)
    : folder_(folder.empty() ? temp_.path().string() : folder) {
  fs::copy_file(TOLVANE_LAUNCHER, Launcher());
  // The plugin's scripts and logs, writable by whoever the launcher runs as.
  fs::permissions(driver_.path(), fs::perms::all);
}

std::string LauncherFolder::AddRecorder(const std::string& name) const {
  std::string program = File(name);
  fs::copy_file(TOLVANE_RECORDER, program);
  return program;
}

::testing::AssertionResult LauncherFolder::EndedCleanlyWith(const LaunchOutcome& outcome,
                                                            int expected) const {
  ::testing::AssertionResult ended = LauncherEndedWith(
      expected, outcome.hung ? -1 : outcome.exit_code, outcome.standard_error, Settings());
  if (ended && !outcome.EndedCleanly()) {
    return ::testing::AssertionFailure()
           << "the launcher ended with exit code " << expected << ", and a sanitizer's report:\n"
           << outcome.standard_error;
  }
  return ended;
}

std::string LauncherFolder::DriverFile(const std::string& name) const { return driver_.File(name); }

pid_t LauncherFolder::Start(const LaunchOptions& options, const StartGate* gate, int index) const {
  const std::vector<std::string> command = OnDay(options.day, options.prefix, {Launcher()});

  std::vector<std::string> environment = BaseEnvironment();
  for (const std::string& variable : options.environment) {
    // The name keeps its '=', so "PATH=/x" replaces "PATH=..." but leaves "QT_PLUGIN_PATH=..."
    // alone. A variable must contain '='.
    const std::string name = variable.substr(0, variable.find('=') + 1);
    std::erase_if(environment, [&](const std::string& e) { return e.rfind(name, 0) == 0; });
    environment.push_back(variable);
  }
  const std::string script_file = DriverFile("script-" + std::to_string(index));
  // A log left by an earlier start with this index would be read by Wait as this start's boxes.
  fs::remove(script_file + ".log");
  if (!options.script.empty()) {
    TempDir::WriteFile(script_file, options.script);
    environment.push_back("QT_QPA_GENERIC_PLUGINS=tolvanedriver:" + script_file);
  }
  // These pointers lead into command and environment, which must not change from here on.
  std::vector<char*> argv, envp;
  for (const std::string& a : command) argv.push_back(const_cast<char*>(a.c_str()));
  for (const std::string& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
  argv.push_back(nullptr);
  envp.push_back(nullptr);
  const std::string error_file = DriverFile("stderr-" + std::to_string(index));

  pid_t child = fork();
  if (child == 0) {
    // A group of its own, so that a launcher that hangs is ended with
    // whatever started it (faketime's wrapper runs it as its child).
    setpgid(0, 0);
    if (!freopen(error_file.c_str(), "w", stderr)) _exit(126);
    if (gate) gate->PassInChild();
    // Set before execvp, which looks the command up in the PATH of the new environment.
    environ = envp.data();
    execvp(argv[0], argv.data());
    _exit(127);
  }
  return child;
}

LaunchOutcome LauncherFolder::Wait(pid_t launcher_process, const LaunchOptions& options,
                                   int index) const {
  LaunchOutcome outcome;
  const auto deadline = std::chrono::steady_clock::now() + options.limit;
  int status = 0;
  for (;;) {
    if (waitpid(launcher_process, &status, WNOHANG) == launcher_process) {
      outcome.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      break;
    }
    if (std::chrono::steady_clock::now() > deadline) {
      outcome.hung = true;
      // The negative number signals the whole process group, which the child created under its own
      // process number. exit_code stays -1.
      kill(-launcher_process, SIGKILL);
      waitpid(launcher_process, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  outcome.standard_error = TempDir::ReadFile(DriverFile("stderr-" + std::to_string(index)));
  if (!options.script.empty()) {
    outcome.boxes = TempDir::ReadFile(DriverFile("script-" + std::to_string(index) + ".log"));
  }
  return outcome;
}
