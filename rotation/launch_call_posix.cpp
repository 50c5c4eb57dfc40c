#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "rotation/launch_call.h"

extern char** environ;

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

void CloseInheritedDescriptors(int max_descriptor) {
#ifdef SYS_close_range
  if (syscall(SYS_close_range, 3u, ~0u, 0u) == 0) return;
#endif
  for (int fd = 3; fd < max_descriptor; ++fd) close(fd);
}

// Runs in the forked child, where only async-signal-safe calls are allowed:
// a session of its own, a grandchild that owns nothing of ours, then exec.
[[noreturn]] void ExecDetached(const char* program, char* const argv[], int null_fd,
                               int max_descriptor) {
  setsid();
  pid_t grandchild = fork();
  if (grandchild != 0) _exit(0);
  dup2(null_fd, STDIN_FILENO);
  dup2(null_fd, STDOUT_FILENO);
  dup2(null_fd, STDERR_FILENO);
  // When /dev/null itself landed on 0, 1 or 2, dup2 kept its close-on-exec.
  if (null_fd <= STDERR_FILENO) fcntl(null_fd, F_SETFD, 0);
  CloseInheritedDescriptors(max_descriptor);
  execve(program, argv, environ);
  _exit(127);
}

}  // namespace

void LaunchCall(const std::string& command_text) {
  std::vector<std::string> command = CommandFor(command_text);
  if (command.empty()) return;

  // Everything the child needs is prepared before fork.
  std::vector<char*> argv;
  for (std::string& word : command) argv.push_back(word.data());
  argv.push_back(nullptr);
  int null_fd = open("/dev/null", O_RDWR | O_CLOEXEC);
  if (null_fd < 0) return;
  int max_descriptor = static_cast<int>(sysconf(_SC_OPEN_MAX));

  pid_t child = fork();
  if (child == 0) ExecDetached(argv[0], argv.data(), null_fd, max_descriptor);
  close(null_fd);
  // Only the short-lived intermediate child is reaped; the program itself
  // belongs to init and is never waited for.
  if (child > 0) waitpid(child, nullptr, 0);
}
