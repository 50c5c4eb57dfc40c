#pragma once
// The setup as the settings file holds it, for the New User window opened
// to change the programs: the number of programs and the five command texts,
// each the window's own where the file holds none.

#include <array>
#include <cstdint>
#include <string>

#include "settings/settings_file.h"

struct SavedSetup {
  int32_t count = 0;                    // 1 to 5
  std::array<std::string, 5> commands;  // program slots 0 to 4
  bool operator==(const SavedSetup&) const = default;
};

/// Reads the saved setup; where the file holds no highest slot index of 0 to
/// 4, the count is `defaults.count`, and where it holds no program slot, that
/// command is `defaults.commands`' one. A slot saved empty stays empty.
/// Never writes.
SavedSetup ReadSavedSetup(const TIniFile& ini, const SavedSetup& defaults);
