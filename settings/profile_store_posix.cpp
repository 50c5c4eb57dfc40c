// The profile functions on Linux: the project's own INI engine (ini_text) on
// the file layer of ini_file_posix.

#include <exception>

#include "settings/ini_file_posix.h"
#include "settings/ini_text.h"
#include "settings/profile_store.h"

namespace {

class PosixProfileStore : public ProfileStore {
 public:
  std::string Read(const std::string& path, const std::string& section, const std::string& key,
                   const std::string& fallback) override {
    try {
      std::optional<std::string> value = FindIniValue(ReadIniFileText(path), section, key);
      return value ? *value : fallback;
    } catch (const std::exception&) {  // out of memory: a read never fails
      return fallback;
    }
  }

  bool Write(const std::string& path, const std::string& section, const std::string& key,
             const std::string& value) override {
    return WriteIniFileValue(path, section, key, value);
  }

  // Every write is on disk when it returns (fsync of the file and its
  // folder); there is nothing to commit.
  void Flush(const std::string&) override {}
};

}  // namespace

ProfileStore& SystemProfileStore() {
  static PosixProfileStore store;
  return store;
}
