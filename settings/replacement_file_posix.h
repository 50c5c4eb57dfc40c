#pragma once
// A new file that takes the place of a file (or of a missing one) in one
// step, and the removal of such files that a killed writer left behind.
//
// Where the file system offers it, the new file has no name while it is
// written (O_TMPFILE): a writer killed then leaves nothing. Elsewhere, and
// for the moment between giving it a name and renaming it over the file, it
// is named ".NAME.tmp-PID-N-HEX" beside the file. Either way it is locked
// (flock) by its writer, before it has a name where the system allows, so
// that RemoveStaleReplacements can tell a dead writer's file from a live
// one's.

#include <sys/stat.h>
#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "settings/disk_steps_posix.h"
#include "settings/unique_fd_posix.h"

class ReplacementFile {
 public:
  /// A new, empty file in the folder open as `folder_fd`, to take the place
  /// of `name` there, with `mode` less the umask. Nothing, with errno set,
  /// when the folder refuses a new file. Where the observer of `disk` fails
  /// the step kUnnamedFileMade, the file is made as the kernel's error
  /// would have it (EOPNOTSUPP: named from the start, as on file systems
  /// without unnamed files).
  static std::optional<ReplacementFile> Create(Disk& disk, int folder_fd, const std::string& name,
                                               mode_t mode);

  ReplacementFile(ReplacementFile&& other) noexcept
      : folder_fd_(other.folder_fd_),
        name_(std::move(other.name_)),
        fd_(std::move(other.fd_)),
        temporary_name_(std::exchange(other.temporary_name_, {})) {}
  ReplacementFile& operator=(ReplacementFile&&) = delete;
  /// A file that was not committed is removed.
  ~ReplacementFile();

  int fd() const { return fd_.get(); }

  /// Gives it what is attached to the file it replaces, open as `old_fd`
  /// with the status `old`: the owner and group (only a privileged writer
  /// may keep them; otherwise they become the writer's, as with any new
  /// file), every extended attribute (ACLs included) and the permission
  /// bits. An attribute that the file system does not support or that the
  /// writer may not set is left out, like the owner; any other refusal fails.
  bool KeepAttributesOf(int old_fd, const struct stat& old);
  /// Flushes it to disk. Its data must be there before its name is: a crash
  /// could otherwise leave the name on an empty or partly written file.
  bool Flush();
  /// Renames it over `name`, replacing the file that has it in one step.
  bool ReplaceName();
  /// Gives it `name`, which must be free; false with errno EEXIST when
  /// another file took it first.
  bool TakeFreeName();
  /// After a commit: its descriptor, its lock given up, to keep it open.
  UniqueFd Release();

 private:
  ReplacementFile(int folder_fd, std::string name, UniqueFd fd, std::string temporary_name)
      : folder_fd_(folder_fd),
        name_(std::move(name)),
        fd_(std::move(fd)),
        temporary_name_(std::move(temporary_name)) {}
  bool GiveTemporaryName();

  int folder_fd_;
  std::string name_;
  UniqueFd fd_;
  std::string temporary_name_;  // empty while it has no name, and once committed
};

/// Removes from the folder the named replacement files of each of `names`
/// whose writers are gone: a file of that naming that nobody holds locked and whose
/// writer's process no longer runs (or that is older than a minute, which no
/// write in progress leaves unlocked). Only regular files that may be
/// trusted (MayTrust) are opened. Quietly does nothing where the folder
/// cannot be read or a file cannot be removed.
/// The observer of `disk` is told kDebrisOpened before each such open.
void RemoveStaleReplacements(Disk& disk, int folder_fd, const std::vector<std::string>& names);
