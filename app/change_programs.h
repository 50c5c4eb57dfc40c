#pragma once
// Changing the programs later (--setup): the New User window at once,
// whatever the first-run flag and the date, with the saved programs in it.
// It is the main window, so OK (which saves as the first-run setup's OK
// does) and Cancel end the launcher as on a first start. No daily launch
// decision runs, so the next launch date stays as it was.

#include "settings/settings_access.h"
#include "toolkit/application.h"

/// Makes the New User window as the main window, fills in the saved setup
/// and shows it; returns at once.
void OpenSetupToChangePrograms(TApplication& application, const SettingsAccess& settings);
