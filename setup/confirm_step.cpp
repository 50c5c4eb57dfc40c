#include "setup/confirm_step.h"

#include <algorithm>

#include "base/whole_number.h"

void RunConfirmStep(const std::string& settings_path, const SettingsContext& context,
                    const NewUserEntries& entries, ConfirmHost& host) {
  TIniFile ini(settings_path, context);
  ini.WriteString("First", "First", "No");
  ini.WriteInteger("Next", "Program", 0);
  // Highest slot index, not the number of programs; wraps like the 32-bit
  // count it comes from.
  ini.WriteInteger("Programs", "Total",
                   static_cast<int32_t>(static_cast<uint32_t>(entries.Count()) - 1u));
  int32_t count = entries.Count();
  for (int k = 1; k <= std::min<int32_t>(count, 5); ++k) {
    ini.WriteString("Programs", WholeNumberText(k - 1), entries.EditText(k));
  }
  host.ShowClosingMessage();
  host.QuitRequest();
}
