#pragma once
// What the Win32 back end's own classes share and find one another by: the
// module, the launcher's windows in order of creation with the main window
// and the one last active, the controls by their native handle, why a
// control is receiving the focus, and an error raised inside a window
// procedure. The back end owns one; its windows and controls hold it.

#include <windows.h>

#include <exception>
#include <map>
#include <vector>

#include "toolkit/backend.h"
#include "toolkit/win32/window_procedure.h"

class FormWindow;
class NativeControl;

class WindowRegistry final : public ErrorSink {
 public:
  explicit WindowRegistry(HINSTANCE instance) : instance_(instance) {}
  WindowRegistry(const WindowRegistry&) = delete;
  WindowRegistry& operator=(const WindowRegistry&) = delete;

  /// The module whose window classes and resources the back end uses.
  HINSTANCE Instance() const { return instance_; }

  // Windows.
  void AddWindow(FormWindow& window);
  /// Also forgets the window as the main or the last active one.
  void RemoveWindow(FormWindow& window);
  /// In order of creation.
  const std::vector<FormWindow*>& Windows() const { return windows_; }
  bool AnyWindowVisible() const;
  void SetMainWindow(FormWindow* window) { main_window_ = window; }
  FormWindow* MainWindow() const { return main_window_; }
  void WindowActivated(FormWindow& window) { last_active_ = &window; }
  /// The window the user last worked in, else the main window, when it is
  /// visible and enabled; nullptr when neither is.
  FormWindow* WindowToActivate() const;
  /// The launcher's visible and enabled window next behind `active` in the
  /// order on screen, else its frontmost such window; nullptr when there is
  /// no other than `active`.
  FormWindow* WindowBehind(HWND active) const;

  // Controls.
  void AddControl(HWND handle, NativeControl& control);
  void RemoveControl(HWND handle);
  /// nullptr for a window that is none of the back end's controls.
  NativeControl* ControlFor(HWND handle) const;

  // Focus causes.
  /// Gives `control` the focus; its FocusEntered reports `cause`.
  void FocusWithCause(HWND control, FocusCause cause);
  /// Marks the control that a left mouse press is being handled for;
  /// nullptr when the press is over.
  void NoteMousePress(HWND control) { mouse_press_ = control; }
  /// Why `control` is receiving the focus now: the cause FocusWithCause
  /// gave, a mouse press into it, or else the keyboard.
  FocusCause TakeFocusCause(HWND control);

  // ErrorSink: an error raised inside a window procedure is kept here and
  // rethrown by the back end call that was running (a loop turn, window or
  // control creation), so that it reaches the application's error box.
  void DeferError(std::exception_ptr error) noexcept override;
  void RethrowDeferredError();

 private:
  HINSTANCE instance_;
  std::vector<FormWindow*> windows_;
  FormWindow* main_window_ = nullptr;
  FormWindow* last_active_ = nullptr;
  std::map<HWND, NativeControl*> controls_;
  HWND expected_focus_ = nullptr;
  FocusCause expected_cause_ = FocusCause::kProgram;
  HWND mouse_press_ = nullptr;
  std::exception_ptr deferred_error_;
};
