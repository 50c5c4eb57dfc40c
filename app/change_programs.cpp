/*
 * Fills the New User window with the saved setup before showing it.
 */
#include "app/change_programs.h"

#include "setup/NewUnit.h"

void OpenSetupToChangePrograms(TApplication& application, const SettingsAccess& settings) {
  application.CreateForm(frmNewUser, settings);
  frmNewUser->ShowSavedSetup();
  frmNewUser->Show();
}
