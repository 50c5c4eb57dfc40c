// The profile functions on Linux: the project's own INI engine (ini_text) on
// the file layer of ini_file_posix, which keeps one parsed copy of each file
// for the whole process.

#include "settings/ini_file_posix.h"
#include "settings/profile_store.h"

namespace {

class PosixProfileStore : public ProfileStore {
 public:
  std::string Read(const std::string& path, const std::string& section, const std::string& key,
                   const std::string& fallback) override {
    return ReadIniFileValue(path, section, key).value_or(fallback);
  }

  bool Write(const std::string& path, const std::string& section, const std::string& key,
             const std::string& value) override {
    return WriteIniFileValue(path, section, key, value);
  }

  // Every write is in the file when it returns; what is left to commit is
  // the folder's record of the new file (see ini_file_posix.h).
  void Flush(const std::string& path) override { FlushIniFileFolder(path); }
};

}  // namespace

ProfileStore& SystemProfileStore() {
  static PosixProfileStore store;
  return store;
}
