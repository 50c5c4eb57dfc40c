// The profile functions on Linux: the project's own INI engine (ini_text) on
// the file layer of ini_file_posix, which keeps one parsed copy of each file
// for the whole process.

#include "settings/ini_file_posix.h"
#include "settings/profile_store.h"

namespace {

class PosixProfileStore : public ProfileStore {
 public:
  explicit PosixProfileStore(IniAccess access) : access_(access) {}

  std::string Read(const std::string& path, const std::string& section, const std::string& key,
                   const std::string& fallback) override {
    return ReadIniFileValue(path, section, key, access_).value_or(fallback);
  }

  bool Write(const std::string& path, const std::string& section, const std::string& key,
             const std::string& value) override {
    return access_ != IniAccess::kReadOnly && WriteIniFileValue(path, section, key, value);
  }

  bool WriteInterrupted(const std::string& path) override { return IniFileWriteInterrupted(path); }

  // Every write is in the file when it returns; what is left to commit is
  // the folder's record of the new file (see ini_file_posix.h).
  void Flush(const std::string& path) override {
    if (access_ != IniAccess::kReadOnly) FlushIniFileFolder(path);
  }

 private:
  IniAccess access_;
};

}  // namespace

ProfileStore& SystemProfileStore() {
  static PosixProfileStore store(IniAccess::kSettle);
  return store;
}

ProfileStore& SystemProfileReader() {
  static PosixProfileStore reader(IniAccess::kReadOnly);
  return reader;
}
