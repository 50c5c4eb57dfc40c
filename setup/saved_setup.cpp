/*
 * Starts from the defaults and overlays what the file holds.
 */
#include "setup/saved_setup.h"

#include "settings/settings_layout.h"

SavedSetup ReadSavedSetup(const TIniFile& ini, const SavedSetup& defaults) {
  SavedSetup saved = defaults;
  int32_t highest = ini.ReadInteger(kProgramsSection, kHighestSlotKey, kHighestSlotDefault);
  // The file keeps an index, not a count: 2 means three programs.
  if (highest >= 0 && highest < kProgramSlots) saved.count = highest + 1;
  for (int slot = 0; slot < kProgramSlots; ++slot) {
    saved.commands[slot] =
        ini.ReadString(kProgramsSection, ProgramSlotKey(slot), defaults.commands[slot]);
  }
  return saved;
}
