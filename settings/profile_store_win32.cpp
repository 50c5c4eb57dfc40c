// The profile functions on Windows: kernel32's own, in their wide form, so
// that the file is found in a folder whose name the ANSI code page cannot
// spell. The path is UTF-8; sections, keys and values are in the ANSI code
// page, and this store turns each from and to the code page on either side
// of the wide functions, as their ANSI forms do inside: a file without a
// UTF-16 mark keeps its bytes, one with the mark is read and written as
// UTF-16.

#include <windows.h>

#include "base/wide_text_win32.h"
#include "settings/profile_store.h"

namespace {

constexpr DWORD kBufferSize = 2048;  // a value is read as at most 2047 characters

class Win32ProfileStore : public ProfileStore {
 public:
  std::string Read(const std::string& path, const std::string& section, const std::string& key,
                   const std::string& fallback) override {
    std::wstring buffer(kBufferSize, L'\0');
    // An empty default is passed as "", never as a null.
    DWORD length = GetPrivateProfileStringW(
        WideFromAnsi(section).c_str(), WideFromAnsi(key).c_str(), WideFromAnsi(fallback).c_str(),
        buffer.data(), kBufferSize, WideFromUtf8(path).c_str());
    buffer.resize(length < kBufferSize ? length : kBufferSize - 1);
    std::string value = AnsiFromWide(buffer);
    // In a code page of two bytes a character the value may take more bytes
    // than it has characters: it is kept to the 2047 bytes of the ANSI form.
    while (value.size() > kBufferSize - 1 && !buffer.empty()) {
      buffer.pop_back();
      value = AnsiFromWide(buffer);
    }
    return value;
  }

  bool Write(const std::string& path, const std::string& section, const std::string& key,
             const std::string& value) override {
    // An empty value is passed as "", never as a null, which would delete the key.
    return WritePrivateProfileStringW(WideFromAnsi(section).c_str(), WideFromAnsi(key).c_str(),
                                      WideFromAnsi(value).c_str(), WideFromUtf8(path).c_str()) != 0;
  }

  // Only what the file's attributes tell: a read-only file takes no change
  // (a value it already holds is written without touching it), a folder
  // takes no write. Whether a missing file may be created, or an access
  // list lets the file be changed, is not known without writing, and is
  // left unknown.
  WriteRefusal WriteRefusalOf(const std::string& path) override {
    DWORD attributes = GetFileAttributesW(WideFromUtf8(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return WriteRefusal::kNone;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return WriteRefusal::kEveryWrite;
    if (attributes & FILE_ATTRIBUTE_READONLY) return WriteRefusal::kEveryChange;
    return WriteRefusal::kNone;
  }

  void Flush(const std::string& path) override {
    WritePrivateProfileStringW(nullptr, nullptr, nullptr, WideFromUtf8(path).c_str());
  }
};

}  // namespace

ProfileStore& SystemProfileStore() {
  static Win32ProfileStore store;
  return store;
}

ProfileStore& SystemProfileReader() { return SystemProfileStore(); }
