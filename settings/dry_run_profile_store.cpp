#include "settings/dry_run_profile_store.h"

std::string DryRunProfileStore::Read(const std::string& path, const std::string& section,
                                     const std::string& key, const std::string& fallback) {
  auto it = written_.find({path, section, key});
  // Presence decides, not content, so a written empty string still hides the underlying value.
  return it == written_.end() ? underlying_.Read(path, section, key, fallback) : it->second;
}

bool DryRunProfileStore::Write(const std::string& path, const std::string& section,
                               const std::string& key, const std::string& value) {
  switch (underlying_.WriteRefusalOf(path)) {
    case WriteRefusal::kEveryWrite:
      return false;
    case WriteRefusal::kEveryChange:
      // No value holds a line break, so the fallback tells a missing key.
      if (Read(path, section, key, "\n") != value) return false;
      break;
    case WriteRefusal::kNone:
      break;
  }
  written_[{path, section, key}] = value;
  return true;
}
