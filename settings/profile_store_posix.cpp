// The profile functions on Linux: the project's own INI engine (ini_text) on
// the file layer of ini_file_posix, which keeps one parsed copy of each file
// per store for the whole process.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>

#include "settings/file_folder_posix.h"
#include "settings/ini_file_posix.h"
#include "settings/profile_store.h"

namespace {

// Whether the effective user may do `mode` to `path` (faccessat with
// AT_EACCESS, which writes nothing); a refusal only where the system says
// so, nothing where the answer is another error.
bool Refused(const std::string& path, int mode) {
  if (::faccessat(AT_FDCWD, path.c_str(), mode, AT_EACCESS) == 0) return false;
  return errno == EACCES || errno == EROFS || errno == EPERM;
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Which writes the INI engine would refuse, asked of the system without
// writing: it opens the file for writing, uses only a regular file that it
// may trust (MayTrust), creates a missing file in its folder, and makes every
// change through a new file or a journal beside the file. A path too long
// for the system's own calls is left unknown.
WriteRefusal RefusalOf(const std::string& path) {
  if (path.empty() || path.size() >= PATH_MAX) return WriteRefusal::kNone;
  struct stat named {};
  if (::stat(path.c_str(), &named) != 0) {
    if (errno == EACCES) return WriteRefusal::kEveryWrite;  // a folder on the way
    if (errno != ENOENT) return WriteRefusal::kNone;
    return Refused(FolderOf(path), W_OK | X_OK) ? WriteRefusal::kEveryWrite : WriteRefusal::kNone;
  }
  if (!S_ISREG(named.st_mode)) return WriteRefusal::kEveryWrite;
  struct stat link {
  }, link_folder{};
  if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode) &&
      ::stat(FolderOf(path).c_str(), &link_folder) == 0 && !MayTrust(link_folder, link)) {
    return WriteRefusal::kEveryWrite;  // a link it may not follow
  }
  // The file the name leads to, its folder's rules apply.
  std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
  if (!real) return WriteRefusal::kNone;
  const std::string file = real.get();
  const std::string folder = FolderOf(file);
  struct stat folder_status {};
  if (::stat(folder.c_str(), &folder_status) != 0) return WriteRefusal::kNone;
  if (!MayTrust(folder_status, named) || Refused(file, W_OK)) return WriteRefusal::kEveryWrite;
  return Refused(folder, W_OK | X_OK) ? WriteRefusal::kEveryChange : WriteRefusal::kNone;
}

class PosixProfileStore : public ProfileStore {
 public:
  explicit PosixProfileStore(IniFiles& files) : files_(files) {}

  std::string Read(const std::string& path, const std::string& section, const std::string& key,
                   const std::string& fallback) override {
    return files_.Read(path, section, key).value_or(fallback);
  }

  bool Write(const std::string& path, const std::string& section, const std::string& key,
             const std::string& value) override {
    return files_.Write(path, section, key, value);
  }

  bool WriteInterrupted(const std::string& path) override { return files_.WriteInterrupted(path); }

  WriteRefusal WriteRefusalOf(const std::string& path) override { return RefusalOf(path); }

  // Every write is in the file when it returns; what is left to commit is
  // the folder's record of the new file (see ini_file_posix.h).
  void Flush(const std::string& path) override { files_.Flush(path); }

 private:
  IniFiles& files_;
};

}  // namespace

ProfileStore& SystemProfileStore() {
  static PosixProfileStore store(SystemIniFiles(IniAccess::kSettle));
  return store;
}

ProfileStore& SystemProfileReader() {
  static PosixProfileStore reader(SystemIniFiles(IniAccess::kReadOnly));
  return reader;
}
