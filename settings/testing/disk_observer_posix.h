#pragma once
// Observers of the settings engine's disk steps for tests: one that records
// them, one that makes chosen steps fail as a failing disk would, and one
// that acts at a step (say, renames a file over the settings file).

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "settings/disk_steps_posix.h"

/// Runs `act` before every step and gives what it gives (0: the step is
/// made); every step is recorded in `steps`, with its file's name in `names`.
class ScriptedDisk : public DiskObserver {
 public:
  using Act = std::function<int(DiskStep step, const std::string& name)>;
  explicit ScriptedDisk(Act act = nullptr) : act_(std::move(act)) {}

  int Before(DiskStep step, const std::string& name) override {
    steps.push_back(step);
    names.push_back(name);
    return act_ ? act_(step, name) : 0;
  }

  std::vector<DiskStep> steps;
  std::vector<std::string> names;

 private:
  Act act_;
};

/// Makes no replacement file without a name, as on file systems that have
/// none: their O_TMPFILE open fails with EOPNOTSUPP.
inline ScriptedDisk::Act WithoutUnnamedFiles() {
  return [](DiskStep step, const std::string&) {
    return step == DiskStep::kUnnamedFileMade ? EOPNOTSUPP : 0;
  };
}
