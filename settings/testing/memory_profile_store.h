#pragma once
// An in-memory ProfileStore for tests: keeps every file's keys, records the
// writes in order and can refuse a chosen write.

#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "settings/profile_store.h"

class MemoryProfileStore : public ProfileStore {
 public:
  struct WriteRecord {
    std::string section, key, value;
    bool operator==(const WriteRecord&) const = default;
  };

  std::string Read(const std::string& path, const std::string& section, const std::string& key,
                   const std::string& fallback) override {
    auto it = values_.find({path, section, key});
    return it == values_.end() ? fallback : it->second;
  }

  bool Write(const std::string& path, const std::string& section, const std::string& key,
             const std::string& value) override {
    ++write_attempts_;
    if (fail_from_attempt_ && write_attempts_ >= *fail_from_attempt_) return false;
    values_[{path, section, key}] = value;
    writes_.push_back({section, key, value});
    return true;
  }

  void Flush(const std::string&) override {}

  /// Seeds a value without recording it as a write.
  void Set(const std::string& path, const std::string& section, const std::string& key,
           const std::string& value) {
    values_[{path, section, key}] = value;
  }
  std::optional<std::string> Get(const std::string& path, const std::string& section,
                                 const std::string& key) const {
    auto it = values_.find({path, section, key});
    if (it == values_.end()) return std::nullopt;
    return it->second;
  }

  /// Refuses the n-th write (counting from 1) and every one after it.
  void FailFromWrite(int n) { fail_from_attempt_ = n; }

  const std::vector<WriteRecord>& writes() const { return writes_; }

  /// What WriteRefusalOf answers for every file (it refuses no write itself).
  void AnswerRefusal(WriteRefusal refusal) { refusal_ = refusal; }
  WriteRefusal WriteRefusalOf(const std::string&) override { return refusal_; }

 private:
  std::map<std::tuple<std::string, std::string, std::string>, std::string> values_;
  std::vector<WriteRecord> writes_;
  std::optional<int> fail_from_attempt_;
  int write_attempts_ = 0;
  WriteRefusal refusal_ = WriteRefusal::kNone;
};
