#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string_view>

#include "rotation/decision_guard.h"
#include "settings/file_folder_posix.h"
#include "settings/file_lock_posix.h"

// Why a lock file of its own, and not a lock on the settings file or its
// folder:
// - the settings engine replaces the file by renaming a new one over it, so
//   a lock on the file open at the start guards an inode that soon no
//   longer bears the name: a later start would lock the new file, and both
//   would decide at once;
// - the engine locks the file, and the folder while it creates the file,
//   with descriptors of its own. flock locks belong to the open file
//   description, so the decision's lock on either would keep this very
//   process's own writes waiting for the wait limit.
// The lock file is never replaced, so every start locks the same inode; it
// holds nothing and is kept, since removing it would let a start that opened
// it before the removal lock a file that the next start no longer finds.
// The engine's sweep of stale temporary files (".NAME.tmp-...") passes it
// by. Like every file beside the settings file, it is opened relative to
// the folder's descriptor, and one that another user put in a folder that
// others may write is not used. The lock goes with the process's last
// descriptor of it, at a crash too; the descriptor is close-on-exec, and
// the launch call closes every descriptor but the standard streams anyway,
// so a started program never holds it.

static_assert(kDecisionWaitLimit == kLockWaitLimit, "a start waits alike for either");

namespace {

constexpr std::string_view kLockSuffix = ".lock";

// Says on standard error that the decision runs unguarded, and why.
void SayUnguarded(const std::string& settings_path, const char* why) {
  std::fprintf(stderr,
               "tolvane-loader: the lock file beside %s cannot be used (%s); the daily decision "
               "runs without it\n",
               settings_path.c_str(), why);
}

class LockFileDecisionGuard : public DecisionGuard {
 public:
  explicit LockFileDecisionGuard(std::chrono::milliseconds wait_limit) : wait_limit_(wait_limit) {}
  ~LockFileDecisionGuard() override { CloseLockFile(); }

  bool Enter(const std::string& settings_path) override {
    // No path: the system could not tell where the launcher lies, so there
    // is no folder to hold a lock file in.
    if (settings_path.empty()) {
      std::fputs(
          "tolvane-loader: the settings file's folder is unknown (the system cannot tell "
          "where this launcher lies); the daily decision runs without its lock file\n",
          stderr);
      return false;
    }
    std::optional<FolderAndName> place = OpenFolderOf(AT_FDCWD, settings_path);
    if (!place) {
      SayUnguarded(settings_path, std::strerror(errno));
      return false;
    }
    // Read access is all flock needs, and all a user who may not write the
    // folder gets of a lock file another user made. No link is followed, and
    // a FIFO put in its place does not block the open.
    fd_ = ::openat(place->folder.get(), CompanionName(place->name, kLockSuffix).c_str(),
                   O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
    if (fd_ < 0) {
      SayUnguarded(settings_path, std::strerror(errno));
      return false;
    }
    struct stat folder {
    }, status{};
    if (::fstat(place->folder.get(), &folder) != 0 || ::fstat(fd_, &status) != 0 ||
        !S_ISREG(status.st_mode) || !MayTrust(folder, status)) {
      CloseLockFile();
      SayUnguarded(settings_path, "it is no regular file of this user or of the folder's owner");
      return false;
    }
    LockWait wait(wait_limit_);
    if (!wait.Lock(fd_, LockWait::Kind::kExclusive)) {
      CloseLockFile();
      return false;
    }
    return true;
  }

  void Leave() override {
    Unlock(fd_);
    CloseLockFile();
  }

 private:
  void CloseLockFile() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

  std::chrono::milliseconds wait_limit_;
  int fd_ = -1;
};

}  // namespace

std::unique_ptr<DecisionGuard> SystemDecisionGuard(std::chrono::milliseconds wait_limit) {
  return std::make_unique<LockFileDecisionGuard>(wait_limit);
}
