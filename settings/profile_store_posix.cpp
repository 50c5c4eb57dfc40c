// The profile functions on Linux: the project's own INI engine (ini_text) on
// the file layer of ini_file_posix, which keeps one parsed copy of each file
// per store for the whole process.

#include "settings/ini_file_posix.h"
#include "settings/profile_store.h"

namespace {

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
