// The profile functions on Windows: kernel32's own.

#include <windows.h>

#include "settings/profile_store.h"

namespace {

constexpr DWORD kBufferSize = 2048;  // a value is read as at most 2047 characters

class Win32ProfileStore : public ProfileStore {
 public:
  std::string Read(const std::string& path, const std::string& section, const std::string& key,
                   const std::string& fallback) override {
    std::string buffer(kBufferSize, '\0');
    // An empty default is passed as "", never as a null.
    DWORD length = GetPrivateProfileStringA(section.c_str(), key.c_str(), fallback.c_str(),
                                            buffer.data(), kBufferSize, path.c_str());
    buffer.resize(length < kBufferSize ? length : kBufferSize - 1);
    return buffer;
  }

  bool Write(const std::string& path, const std::string& section, const std::string& key,
             const std::string& value) override {
    // An empty value is passed as "", never as a null, which would delete the key.
    return WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(), path.c_str()) !=
           0;
  }

  void Flush(const std::string& path) override {
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, path.c_str());
  }
};

}  // namespace

ProfileStore& SystemProfileStore() {
  static Win32ProfileStore store;
  return store;
}

ProfileStore& SystemProfileReader() { return SystemProfileStore(); }
