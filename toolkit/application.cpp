/*
 * Owns the forms and leads each through creation, the message loop and destruction, passing native
 * work to the back end. Creation puts a form in the owned list before loading it, and the first
 * creation to complete sets the main form, which closing, minimising and the start of the loop
 * then treat specially. Errors raised in the loop pass through Guard to the error box, so the loop
 * ends only when a turn reports the quit.
 */
#include "toolkit/application.h"

#include <algorithm>

#include "base/executable_path.h"
#include "toolkit/error_text.h"

TApplication::TApplication(Backend& backend) : backend_(backend) {}

TApplication::~TApplication() { DestroyForms(); }

void TApplication::SetTitle(const std::string& title) { backend_.SetApplicationTitle(title); }

std::string TApplication::Title() const { return backend_.ApplicationTitle(); }

void TApplication::CompleteCreation(std::unique_ptr<TForm> form,
                                    std::function<void()> clear_reference) {
  TForm* created = form.get();
  forms_.push_back({std::move(form), std::move(clear_reference)});
  try {
    bool visible = created->Load();
    created->RunCreateHandler();
    if (visible) created->Show();
  } catch (...) {
    // Searched by pointer because the creation handler may have created further forms, so this one
    // need not be the last.
    auto it = std::find_if(forms_.begin(), forms_.end(), [created](const OwnedForm& owned) {
      return owned.form.get() == created;
    });
    OwnedForm failed = std::move(*it);
    forms_.erase(it);
    // The caller's pointer is emptied while the form still exists; `failed` destroys the form as
    // the rethrow leaves this block.
    failed.clear_reference();
    throw;
  }
  // Checked only after the handler has run, so a form created inside that handler completes first
  // and takes the role.
  if (!main_form_) {
    main_form_ = created;
    backend_.SetMainWindow(&created->Peer());
  }
}

void TApplication::QuitRequest() { backend_.PostQuit(); }

void TApplication::CloseForm(TForm& form) {
  if (&form == main_form_) {
    QuitRequest();
  } else {
    form.Hide();
  }
}

void TApplication::MinimizeForm(TForm& form) {
  if (&form == main_form_) {
    backend_.MinimizeApplication();
  } else {
    form.Peer().SetWindowState(WindowState::kMinimized);
  }
}

void TApplication::Run() {
  RunLoop();
  DestroyForms();
}

void TApplication::RunLoop() {
  if (main_form_) Guard([this] { ShowMainForm(); });
  while (!terminated_) {
    // Guarding each turn separately means an error costs that turn and not the loop.
    Guard([this] {
      if (backend_.RunTurn() == LoopTurn::kQuit) terminated_ = true;
    });
  }
}

void TApplication::ShowMainForm() {
  WindowPeer& main = main_form_->Peer();
  bool minimize = false;
  switch (backend_.StartShowCommand()) {
    case StartShow::kMaximize:
      main.SetWindowState(WindowState::kMaximized);
      break;
    case StartShow::kMinimizeNoActivate:
      minimize = true;
      break;
    case StartShow::kDefault:
      break;
  }
  // Minimising takes the place of showing: the main window's own Show is not called on this path.
  if (minimize || main.GetWindowState() == WindowState::kMinimized) {
    MinimizeForm(*main_form_);
  } else if (!main.IsVisible()) {
    main.Show();
  }
}

void TApplication::DestroyForms() {
  // Makes the destructor's call do nothing when Run has already destroyed the forms.
  if (forms_.empty()) return;
  // Both references to the main window are dropped before its form is destroyed.
  main_form_ = nullptr;
  backend_.SetMainWindow(nullptr);
  for (OwnedForm& owned : forms_) {
    if (owned.form->Visible()) owned.form->Hide();
  }
  // Newest first. Each entry leaves the list before its reference is emptied and its form
  // destroyed.
  while (!forms_.empty()) {
    OwnedForm last = std::move(forms_.back());
    forms_.pop_back();
    last.clear_reference();
  }
}

void TApplication::HandleException() noexcept {
  try {
    ErrorDescription error = DescribeError(std::current_exception());
    backend_.ShowMessageBox({ErrorBoxText(error.message), Title(), BoxButtons::kOk, BoxIcon::kStop,
                             BoxOwner::kApplicationWindow});
  } catch (...) {
    // Nothing is left to show it with.
  }
}

bool TApplication::Guard(const std::function<void()>& action) noexcept {
  try {
    action();
    return true;
  } catch (...) {
    HandleException();
    return false;
  }
}

void TApplication::ShowLastResortError() noexcept {
  // Has to be read in this function itself, as the return address names its direct caller.
  auto address = reinterpret_cast<std::uintptr_t>(__builtin_return_address(0));
  try {
    ErrorDescription error = DescribeError(std::current_exception());
    std::string path = ExecutablePath();
    // Without a delimiter find_last_of gives npos, and npos + 1 wraps to 0, so the whole path is
    // the module name.
    std::string module = path.substr(path.find_last_of(PathDelimiters()) + 1);
    backend_.ShowMessageBox({LastResortText(error.kind, module, address, error.message),
                             "Application Error", BoxButtons::kOk, BoxIcon::kStop,
                             BoxOwner::kNone});
  } catch (...) {
    // Nothing is left to show it with.
  }
}
