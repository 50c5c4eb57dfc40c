#include "setup/confirm_step.h"

#include <algorithm>

#include "settings/settings_layout.h"

void RunConfirmStep(const std::string& settings_path, const SettingsContext& context,
                    const NewUserEntries& entries, ConfirmHost& host) {
  TIniFile ini(settings_path, context);
  ini.WriteString(kFirstSection, kFirstRunFlagKey, kSetupDone);
  ini.WriteInteger(kNextSection, kSlotIndexKey, kFirstSlot);
  // Highest slot index, not the number of programs; wraps like the 32-bit
  // count it comes from.
  ini.WriteInteger(kProgramsSection, kHighestSlotKey,
                   static_cast<int32_t>(static_cast<uint32_t>(entries.Count()) - 1u));
  int32_t count = entries.Count();
  for (int k = 1; k <= std::min<int32_t>(count, kProgramSlots); ++k) {
    ini.WriteString(kProgramsSection, ProgramSlotKey(k - 1), entries.EditText(k));
  }
  host.ShowClosingMessage();
  host.QuitRequest();
}
