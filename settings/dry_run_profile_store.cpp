/*
 * Answers reads from the writes held in memory first and asks the underlying store only for keys
 * not yet written.
 */
#include "settings/dry_run_profile_store.h"

std::string DryRunProfileStore::Read(const std::string& path, const std::string& section,
                                     const std::string& key, const std::string& fallback) {
  auto it = written_.find({path, section, key});
  // Presence decides, not content, so a written empty string still hides the underlying value.
  return it == written_.end() ? underlying_.Read(path, section, key, fallback) : it->second;
}

bool DryRunProfileStore::Write(const std::string& path, const std::string& section,
                               const std::string& key, const std::string& value) {
  written_[{path, section, key}] = value;
  return true;
}
