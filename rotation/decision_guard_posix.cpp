#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "rotation/decision_guard.h"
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
// by. The lock goes with the process's last descriptor of it, at a crash
// too; the descriptor is close-on-exec, and the launch call closes every
// descriptor but the standard streams anyway, so a started program never
// holds it.

static_assert(kDecisionWaitLimit == kLockWaitLimit, "a start waits alike for either");

namespace {

// The name part kept whole, so that ".NAME.lock" stays a valid name.
constexpr std::size_t kLongestNamePart = 200;

std::string LockFilePath(const std::string& settings_path) {
  const std::size_t slash = settings_path.rfind('/');
  const std::size_t name_start = slash == std::string::npos ? 0 : slash + 1;
  return settings_path.substr(0, name_start) + "." +
         settings_path.substr(name_start, kLongestNamePart) + ".lock";
}

class LockFileDecisionGuard : public DecisionGuard {
 public:
  explicit LockFileDecisionGuard(std::chrono::milliseconds wait_limit) : wait_limit_(wait_limit) {}
  ~LockFileDecisionGuard() override { CloseLockFile(); }

  bool Enter(const std::string& settings_path) override {
    // Read access is all flock needs, and all a user who may not write the
    // folder gets of a lock file another user made. No link is followed, and
    // a FIFO put in its place does not block the open.
    fd_ = ::open(LockFilePath(settings_path).c_str(),
                 O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
    struct stat status {};
    if (fd_ < 0 || ::fstat(fd_, &status) != 0 || !S_ISREG(status.st_mode)) {
      CloseLockFile();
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
