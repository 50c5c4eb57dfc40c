#pragma once
// The New User window of the first-run setup: the number of programs (1 to
// 5) and the command text of each. OK writes them to the settings file,
// shows the closing message and ends the launcher; Cancel ends it with
// nothing written. Made only on a start that opens the first-run setup.

#include "settings/settings_access.h"
#include "toolkit/bit_btn.h"
#include "toolkit/edit.h"
#include "toolkit/form.h"
#include "toolkit/spin_edit.h"
#include "toolkit/static_text.h"

class TfrmNewUser : public TForm {
 public:
  TfrmNewUser(TApplication& application, const SettingsAccess& settings);

  TEdit* Edit1 = nullptr;
  TEdit* Edit2 = nullptr;
  TEdit* Edit3 = nullptr;
  TEdit* Edit4 = nullptr;
  TEdit* Edit5 = nullptr;
  TSpinEdit* SpinEdit1 = nullptr;  // the count field
  TStaticText* Number = nullptr;
  TBitBtn* BitBtn1 = nullptr;  // OK
  TBitBtn* BitBtn2 = nullptr;  // Cancel

  /// The window has been made from its layout: nothing to do.
  void FormCreate();
  /// The count text changed: the enabling rule.
  void SpinEdit1Change();
  /// OK: the confirm step.
  void BitBtn1Click();
  /// Cancel: close the window, which ends the launcher as it is the main window.
  void BitBtn2Click();

  /// Edit box `Edit`k, k from 1 to 5: the command text of program slot k - 1.
  TEdit* EditBox(int k) const;

  /// For changing the programs later (--setup): puts the saved number of
  /// programs and the saved commands into the window, its own texts where
  /// none are saved. The count's change runs the enabling rule.
  void ShowSavedSetup();

 protected:
  void DeclareBindings(FormBindings& bindings) override;

 private:
  SettingsAccess settings_;
};

/// The New User window, once made.
extern TfrmNewUser* frmNewUser;
