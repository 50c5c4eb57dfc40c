#pragma once
// The raw key-value access to INI files under the settings object. The real
// store is the platform's; tests substitute an in-memory one.

#include <string>

/// Which writes of a file the system would refuse, as far as can be told
/// without writing.
enum class WriteRefusal {
  kNone,         // none known
  kEveryWrite,   // every write, one that changes nothing included
  kEveryChange,  // every write that changes the file's text
};

class ProfileStore {
 public:
  virtual ~ProfileStore() = default;
  /// The key's value (at most 2047 characters), or `fallback` when the file,
  /// section or key is missing. Never fails.
  virtual std::string Read(const std::string& path, const std::string& section,
                           const std::string& key, const std::string& fallback) = 0;
  /// Sets the key, creating file, section and key as needed. The value is in
  /// the file when this returns true; false means nothing was written.
  virtual bool Write(const std::string& path, const std::string& section, const std::string& key,
                     const std::string& value) = 0;
  /// Asks the system to commit cached data of the file; the outcome is ignored.
  virtual void Flush(const std::string& path) = 0;
  /// Whether a write of the file was cut off (a kill, a power cut) and the
  /// next start completes it; reads already give what it will hold then.
  virtual bool WriteInterrupted(const std::string& path) {
    static_cast<void>(path);
    return false;
  }
  /// Which writes of the file would fail now, worked out without writing
  /// anything (for a forecast of what a write would do).
  virtual WriteRefusal WriteRefusalOf(const std::string& path) {
    static_cast<void>(path);
    return WriteRefusal::kNone;
  }
};

/// The platform's profile functions (kernel32 on Windows, the project's own
/// INI engine elsewhere).
ProfileStore& SystemProfileStore();

/// The platform's profile functions for a reader that changes nothing on
/// disk (the status report): every write fails, and on Linux a read neither
/// settles a journal (it works out the file's text in memory) nor removes
/// anything. On Windows the same as SystemProfileStore, whose reads change
/// nothing.
ProfileStore& SystemProfileReader();
