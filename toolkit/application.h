#pragma once
// TApplication: the application object. It holds the title, makes windows
// (and registers the first one whose creation completes as the main
// window), issues the quit request, drives the message loop, shows every
// error that escapes a handler in the error box, and destroys the windows
// when the loop has ended.

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "toolkit/backend.h"
#include "toolkit/form.h"

class TApplication {
 public:
  /// `backend` outlives the application.
  explicit TApplication(Backend& backend);
  TApplication(const TApplication&) = delete;
  TApplication& operator=(const TApplication&) = delete;
  /// Destroys every window still there.
  ~TApplication();

  /// The application object's initialisation; nothing is registered with it.
  void Initialize() {}

  void SetTitle(const std::string& title);
  /// Read back from the application window.
  std::string Title() const;

  /// Window creation: makes a window of class T, constructed as
  /// T(*this, args...), and in this order sets `reference` to it, reads its
  /// layout (hidden even when the layout stores Visible True), runs its
  /// creation handler (an error there goes to the error box and creation
  /// goes on), applies the stored Visible, and registers it as the main
  /// window when none is registered yet. When the window cannot be built
  /// the error passes to the caller, `reference` is emptied and no main
  /// window is registered. The window lives until the exit steps.
  template <class T, class... Args>
  void CreateForm(T*& reference, Args&&... args);

  /// The registered main window, or nullptr.
  TForm* MainForm() const { return main_form_; }

  /// Asks the message loop to end and returns at once; the caller runs on.
  /// Issuing it again before the loop ends changes nothing.
  void QuitRequest();
  /// Set when the message loop has taken the quit request.
  bool Terminated() const { return terminated_; }

  /// Applies the start show command to the main window, shows it, runs
  /// loop turns until one takes the quit request, then the exit steps: every
  /// window hidden and destroyed, no close handling.
  void Run();
  /// Run without the exit steps, for a caller that ends the process right
  /// after the loop (the system then takes every window down with it); the
  /// destructor makes them otherwise.
  void RunLoop();

  /// The error box for the error being handled (call inside a catch):
  /// ErrorBoxText of its message, the title as caption, the stop icon, one
  /// OK, owned by the application window. Never throws.
  void HandleException() noexcept;
  /// Runs `action`; an error it raises goes to HandleException. False then.
  bool Guard(const std::function<void()>& action) noexcept;

  /// The last-resort box for the error being handled (call inside a catch):
  /// LastResortText, caption "Application Error", stop icon, one OK, no
  /// owner; the address given is that of the code that called this. Never
  /// throws.
  void ShowLastResortError() noexcept;

  /// Closing `form`: the quit request for the main window, hiding otherwise.
  void CloseForm(TForm& form);
  /// Minimising `form`, by the user or by the start show command: the
  /// whole application for the main window, the window alone otherwise.
  /// This is the rule's one home; no back end minimises the main window alone.
  void MinimizeForm(TForm& form);

  Backend& GetBackend() const { return backend_; }

 private:
  /// Steps 2 to 5 of window creation for a form already referenced.
  void CompleteCreation(std::unique_ptr<TForm> form, std::function<void()> clear_reference);
  /// Steps 1 and 2 of the loop: the start show command, then the main window
  /// on screen, or the whole application minimised.
  void ShowMainForm();
  void DestroyForms();

  struct OwnedForm {
    std::unique_ptr<TForm> form;
    std::function<void()> clear_reference;
  };

  Backend& backend_;
  std::vector<OwnedForm> forms_;  // in order of creation
  TForm* main_form_ = nullptr;
  bool terminated_ = false;
};

template <class T, class... Args>
void TApplication::CreateForm(T*& reference, Args&&... args) {
  auto form = std::make_unique<T>(*this, std::forward<Args>(args)...);
  reference = form.get();
  CompleteCreation(std::move(form), [&reference] { reference = nullptr; });
}
