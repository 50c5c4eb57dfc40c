#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "rotation/launch_call.h"
#include "rotation/launch_check_posix.h"

extern char** environ;

// How a program is started, and why so.
//
// The program must end up detached: in a session of its own (so no
// terminal of ours is its controlling terminal, and a hangup of the session
// that started the launcher does not reach it), with its standard streams on
// /dev/null, none of the launcher's descriptors, the default disposition of
// every signal and an empty signal mask, and never waited for. One
// posix_spawn does all of that: POSIX_SPAWN_SETSID makes it the leader of a
// new session, which has no controlling terminal and gets none, since the
// program opens no terminal; POSIX_SPAWN_SETSIGDEF and
// POSIX_SPAWN_SETSIGMASK clear what the caller set for itself; the file
// actions put the streams on /dev/null and close everything else.
//
// The program is then the caller's child. The launcher ends milliseconds
// after its launch, and init, or the nearest subreaper, reaps the program;
// a long-lived caller (a test) reaps the children it starts itself. No
// intermediate process and no SIGCHLD handler: both would be process-wide
// effects for a case the launcher does not have.

namespace {

// The program's start, prepared in full before posix_spawn.
class SpawnSettings {
 public:
  SpawnSettings() {
    actions_ready_ = posix_spawn_file_actions_init(&actions_) == 0;
    attributes_ready_ = posix_spawnattr_init(&attributes_) == 0;
  }
  ~SpawnSettings() {
    if (attributes_ready_) posix_spawnattr_destroy(&attributes_);
    if (actions_ready_) posix_spawn_file_actions_destroy(&actions_);
  }
  SpawnSettings(const SpawnSettings&) = delete;
  SpawnSettings& operator=(const SpawnSettings&) = delete;

  // The standard streams on /dev/null and no other descriptor of the
  // caller's; a session of its own; every signal at its default and none
  // blocked. False when that cannot be prepared.
  bool Prepare() {
    if (!actions_ready_ || !attributes_ready_) return false;
    sigset_t none;
    sigset_t every;
    sigemptyset(&none);
    sigfillset(&every);
    const short flags = POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    return posix_spawn_file_actions_addopen(&actions_, STDIN_FILENO, "/dev/null", O_RDWR, 0) == 0 &&
           posix_spawn_file_actions_adddup2(&actions_, STDIN_FILENO, STDOUT_FILENO) == 0 &&
           posix_spawn_file_actions_adddup2(&actions_, STDIN_FILENO, STDERR_FILENO) == 0 &&
           posix_spawn_file_actions_addclosefrom_np(&actions_, STDERR_FILENO + 1) == 0 &&
           posix_spawnattr_setsigmask(&attributes_, &none) == 0 &&
           posix_spawnattr_setsigdefault(&attributes_, &every) == 0 &&
           posix_spawnattr_setflags(&attributes_, flags) == 0;
  }

  const posix_spawn_file_actions_t* actions() const { return &actions_; }
  const posix_spawnattr_t* attributes() const { return &attributes_; }

 private:
  posix_spawn_file_actions_t actions_;
  posix_spawnattr_t attributes_;
  bool actions_ready_ = false;
  bool attributes_ready_ = false;
};

}  // namespace

std::optional<std::string> LaunchCall(const std::string& command_text) {
  LaunchPlan plan = PlanLaunch(command_text);
  if (plan.command.empty()) return plan.cannot_start;
  std::vector<char*> argv;
  for (std::string& word : plan.command) argv.push_back(word.data());
  argv.push_back(nullptr);

  SpawnSettings settings;
  if (!settings.Prepare()) return std::nullopt;
  pid_t program;
  // What the lookup found executable is started; a failure of the system
  // call itself is not looked at.
  posix_spawn(&program, argv[0], settings.actions(), settings.attributes(), argv.data(), environ);
  return std::nullopt;
}
