#pragma once
// A profile store that reads through to another one and keeps its own
// writes in memory: what a run of the launcher's logic would write, without
// writing it. Later reads see those writes, as they would in the file; a
// write the file would refuse fails here too.

#include <map>
#include <string>
#include <tuple>

#include "settings/profile_store.h"

class DryRunProfileStore : public ProfileStore {
 public:
  /// `underlying` is only ever read; it outlives this store.
  explicit DryRunProfileStore(ProfileStore& underlying) : underlying_(underlying) {}

  std::string Read(const std::string& path, const std::string& section, const std::string& key,
                   const std::string& fallback) override;
  /// Kept in memory. Fails, as the underlying store's write would, where
  /// its WriteRefusalOf refuses it: a value that is already the key's is
  /// taken to change nothing.
  bool Write(const std::string& path, const std::string& section, const std::string& key,
             const std::string& value) override;
  void Flush(const std::string&) override {}
  bool WriteInterrupted(const std::string& path) override {
    return underlying_.WriteInterrupted(path);
  }
  WriteRefusal WriteRefusalOf(const std::string& path) override {
    return underlying_.WriteRefusalOf(path);
  }

 private:
  ProfileStore& underlying_;
  std::map<std::tuple<std::string, std::string, std::string>, std::string> written_;
};
