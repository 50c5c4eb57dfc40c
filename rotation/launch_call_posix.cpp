#include <errno.h>
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "rotation/launch_call.h"

extern char** environ;

// How a program is started, and why so.
//
// The program must end up detached: in a session of its own, with its
// standard streams on /dev/null, none of the launcher's descriptors, never
// waited for, and not a child of the launcher, so that no zombie of it is
// left behind however long the process that started it lives on (the
// launcher ends right after; the tests run LaunchCall in their own
// long-lived process). That is the classic double fork: an intermediate
// process calls setsid() (which also keeps the program from ever being a
// session leader, so opening a terminal never makes it the program's
// controlling terminal), starts the program and ends at once; the program
// passes to init or the nearest subreaper, and the caller reaps only the
// intermediate.
//
// fork() copies the page tables of the whole process, which for a process
// holding a windowing toolkit costs milliseconds, twice. Here neither step
// copies anything: the intermediate is a clone sharing the caller's memory
// (CLONE_VM) on a small stack of its own, with the caller suspended until it
// has ended (CLONE_VFORK), and it starts the program with posix_spawn, which
// the C library implements the same way. When clone returns, the
// intermediate has ended, so reaping it does not wait. The alternative of
// posix_spawn straight from the caller would make the program our child:
// it would need a SIGCHLD handler, a process-wide side effect on whatever
// else the process waits for, to leave no zombie while the caller lives.
//
// While the intermediate runs in the caller's memory no signal handler of
// the caller may run in it, so every signal is blocked around the clone;
// the program gets the caller's original signal mask back.

namespace {

bool IsExecutableFile(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

// The executable a bare name stands for, searched like the shell's PATH
// lookup (an empty entry is the current folder).
std::optional<std::string> FindOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  if (path == nullptr || name.empty()) return std::nullopt;
  std::string entries = path;
  size_t start = 0;
  for (;;) {
    size_t end = entries.find(':', start);
    std::string folder = entries.substr(start, end == std::string::npos ? end : end - start);
    std::string candidate = (folder.empty() ? std::string(".") : folder) + "/" + name;
    if (IsExecutableFile(candidate)) return candidate;
    if (end == std::string::npos) return std::nullopt;
    start = end + 1;
  }
}

// What to execute for a command text: the program itself when the text names
// an executable, else the desktop's opener with the text as its argument.
std::vector<std::string> CommandFor(const std::string& command_text) {
  if (command_text.empty()) return {};
  if (command_text.find('/') != std::string::npos) {
    if (IsExecutableFile(command_text)) return {command_text};
  } else if (auto program = FindOnPath(command_text)) {
    return {*program};
  }
  if (auto opener = FindOnPath("xdg-open")) return {*opener, command_text};
  return {};
}

// Everything the intermediate needs, prepared before it exists.
struct DetachedStart {
  const char* program;
  char* const* argv;
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
};

// The standard streams on /dev/null and no other descriptor of the caller's;
// the caller's signal mask. False when that cannot be prepared.
bool Prepare(DetachedStart& start, const sigset_t& caller_mask) {
  posix_spawn_file_actions_t& actions = start.actions;
  if (posix_spawn_file_actions_init(&actions) != 0) return false;
  if (posix_spawnattr_init(&start.attributes) != 0) {
    posix_spawn_file_actions_destroy(&actions);
    return false;
  }
  bool ready =
      posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDWR, 0) == 0 &&
      posix_spawn_file_actions_adddup2(&actions, STDIN_FILENO, STDOUT_FILENO) == 0 &&
      posix_spawn_file_actions_adddup2(&actions, STDIN_FILENO, STDERR_FILENO) == 0 &&
      posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1) == 0 &&
      posix_spawnattr_setsigmask(&start.attributes, &caller_mask) == 0 &&
      posix_spawnattr_setflags(&start.attributes, POSIX_SPAWN_SETSIGMASK) == 0;
  if (!ready) {
    posix_spawnattr_destroy(&start.attributes);
    posix_spawn_file_actions_destroy(&actions);
  }
  return ready;
}

// The intermediate: a session of its own, the program started, the end.
int StartDetached(void* argument) {
  auto* start = static_cast<DetachedStart*>(argument);
  setsid();
  pid_t program;
  posix_spawn(&program, start->program, &start->actions, &start->attributes, start->argv, environ);
  _exit(0);
}

constexpr size_t kIntermediateStack = 256 * 1024;

}  // namespace

void LaunchCall(const std::string& command_text) {
  std::vector<std::string> command = CommandFor(command_text);
  if (command.empty()) return;
  std::vector<char*> argv;
  for (std::string& word : command) argv.push_back(word.data());
  argv.push_back(nullptr);

  void* stack = mmap(nullptr, kIntermediateStack, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
  if (stack == MAP_FAILED) return;
  sigset_t all;
  sigset_t caller_mask;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &caller_mask);

  DetachedStart start{argv[0], argv.data(), {}, {}};
  if (Prepare(start, caller_mask)) {
    // The stack grows down on every platform this builds for.
    char* stack_top = static_cast<char*>(stack) + kIntermediateStack;
    pid_t intermediate = clone(StartDetached, stack_top, CLONE_VM | CLONE_VFORK | SIGCHLD, &start);
    if (intermediate > 0) {
      while (waitpid(intermediate, nullptr, 0) < 0 && errno == EINTR) {
      }
    }
    posix_spawnattr_destroy(&start.attributes);
    posix_spawn_file_actions_destroy(&start.actions);
  }

  pthread_sigmask(SIG_SETMASK, &caller_mask, nullptr);
  munmap(stack, kIntermediateStack);
}
