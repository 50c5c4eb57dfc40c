/*
 * Connects the setup window's controls to the setup logic, which works through small interfaces
 * and not on the widgets. The bindings tie layout names to the control pointers and handlers; a
 * count change then switches the edit boxes, and OK hands adapters for the window and the
 * application to the confirm step. ShowSavedSetup goes the other way and fills the controls from
 * the settings file.
 */
#include "setup/NewUnit.h"

#include <string>

#include "setup/confirm_step.h"
#include "setup/enabling_rule.h"
#include "setup/saved_setup.h"
#include "toolkit/application.h"

TfrmNewUser* frmNewUser = nullptr;

namespace {

// Reads the controls at the moment of each call and holds no copy, so the window must outlive it.
class WindowEntries : public NewUserEntries {
 public:
  explicit WindowEntries(const TfrmNewUser& window) : window_(window) {}
  int32_t Count() const override { return window_.SpinEdit1->Value(); }
  std::string EditText(int k) const override { return window_.EditBox(k)->Text(); }

 private:
  const TfrmNewUser& window_;
};

class WindowConfirmHost : public ConfirmHost {
 public:
  explicit WindowConfirmHost(TApplication& application) : application_(application) {}
  void ShowClosingMessage() override {
    application_.GetBackend().ShowMessageBox({kClosingMessageText, kClosingMessageCaption,
                                              BoxButtons::kOkCancel, BoxIcon::kNone,
                                              BoxOwner::kApplicationWindow});
  }
  void QuitRequest() override { application_.QuitRequest(); }

 private:
  TApplication& application_;
};

}  // namespace

TfrmNewUser::TfrmNewUser(TApplication& application, const SettingsAccess& settings)
    : TForm(application, "TfrmNewUser"), settings_(settings) {}

// The pointers start as null and the other methods use them unchecked, so the binding has to come
// before any of those calls.
void TfrmNewUser::DeclareBindings(FormBindings& bindings) {
  bindings.Field("Edit1", Edit1);
  bindings.Field("Edit2", Edit2);
  bindings.Field("Edit3", Edit3);
  bindings.Field("Edit4", Edit4);
  bindings.Field("Edit5", Edit5);
  bindings.Field("SpinEdit1", SpinEdit1);
  bindings.Field("Number", Number);
  bindings.Field("BitBtn1", BitBtn1);
  bindings.Field("BitBtn2", BitBtn2);
  bindings.Handler("FormCreate", [this] { FormCreate(); });
  bindings.Handler("SpinEdit1Change", [this] { SpinEdit1Change(); });
  bindings.Handler("BitBtn1Click", [this] { BitBtn1Click(); });
  bindings.Handler("BitBtn2Click", [this] { BitBtn2Click(); });
}

TEdit* TfrmNewUser::EditBox(int k) const {
  TEdit* const boxes[] = {Edit1, Edit2, Edit3, Edit4, Edit5};
  // k counts from 1 and is not checked; a value outside 1 to 5 would read past the array.
  return boxes[k - 1];
}

void TfrmNewUser::FormCreate() {}

void TfrmNewUser::SpinEdit1Change() {
  auto enabled = EditBoxesEnabledFor(SpinEdit1->Value());
  // Without a result for this count the boxes keep their present state.
  if (!enabled) return;
  for (int k = 1; k <= 5; ++k) EditBox(k)->SetEnabled((*enabled)[k - 1]);
}

void TfrmNewUser::BitBtn1Click() {
  // Both adapters live on the stack, for the length of this call.
  WindowEntries entries(*this);
  WindowConfirmHost host(Application());
  RunConfirmStep(settings_.path(), settings_.context, entries, host);
}

void TfrmNewUser::BitBtn2Click() { Close(); }

void TfrmNewUser::ShowSavedSetup() {
  // The window's present texts are taken first, since they serve as the fallback for what is not
  // saved.
  SavedSetup own{SpinEdit1->Value(), {}};
  for (int k = 1; k <= 5; ++k) own.commands[k - 1] = EditBox(k)->Text();
  SavedSetup saved = ReadSavedSetup(TIniFile(settings_.path(), settings_.context), own);
  for (int k = 1; k <= 5; ++k) EditBox(k)->SetText(saved.commands[k - 1]);
  SpinEdit1->SetText(std::to_string(saved.count));
}
