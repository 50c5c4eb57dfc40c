#pragma once
// The Win32 back end: native windows and controls of user32, the message
// loop on PeekMessageA, message boxes through MessageBoxA.

#include <windows.h>

#include <exception>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/backend.h"
#include "toolkit/win32/window_procedure.h"

class ApplicationWindow;
class FormWindow;
class NativeControl;

class Win32Backend final : public Backend, public ErrorSink {
 public:
  /// Registers the back end's window classes (once per process) and makes
  /// the application window, hidden. Throws EWindowingError when the
  /// system refuses.
  explicit Win32Backend(HINSTANCE instance);
  ~Win32Backend() override;
  Win32Backend(const Win32Backend&) = delete;
  Win32Backend& operator=(const Win32Backend&) = delete;

  // Backend
  void SetApplicationTitle(const std::string& title) override;
  std::string ApplicationTitle() const override;
  std::unique_ptr<WindowPeer> CreateWindowPeer(const WindowParams& params,
                                               WindowEvents& events) override;
  void SetMainWindow(WindowPeer* window) override;
  void MinimizeApplication() override;
  void PostQuit() override;
  LoopTurn RunTurn() override;
  void ShowMessageBox(const MessageBoxRequest& request) override;
  void Beep() override;
  StartShow StartShowCommand() const override;
  std::string DecimalSeparator() const override;
  /// Never: once the launcher's windows are destroyed, the application
  /// window goes with the process as it would by its own destruction, and
  /// text copied from an edit box belongs to the clipboard.
  bool TeardownIsVisible() const override { return false; }

  // ErrorSink: an error raised inside a window procedure is kept here and
  // rethrown by the back end call that was running (a loop turn, window or
  // control creation), so that it reaches the application's error box.
  void DeferError(std::exception_ptr error) noexcept override;
  void RethrowDeferredError();

  HINSTANCE Instance() const { return instance_; }
  HWND ApplicationWindowHandle() const;
  /// The native window of `window`, a peer this back end made.
  static HWND HandleOf(const WindowPeer& window);

  // Used by the application window.
  /// Close on the taskbar entry: closes the main window.
  void CloseMainWindow();
  void ApplicationMinimized();
  void ApplicationRestored();
  /// Activates the window the user last worked in; false when none is there.
  bool ActivateLastWindow();
  bool IsApplicationMinimized() const;

  // Used by the windows.
  void AddWindow(FormWindow& window);
  void RemoveWindow(FormWindow& window);
  void WindowActivated(FormWindow& window);
  bool IsMainWindow(const FormWindow& window) const { return main_window_ == &window; }
  /// Keeps the taskbar entry up while any window is visible.
  void WindowVisibilityChanged();

  // Used by the controls.
  void AddControl(HWND handle, NativeControl& control);
  void RemoveControl(HWND handle);
  NativeControl* ControlFor(HWND handle) const;
  /// Gives `control` the focus; its FocusEntered reports `cause`.
  void FocusWithCause(HWND control, FocusCause cause);
  /// Marks the control that a left mouse press is being handled for.
  void NoteMousePress(HWND control) { mouse_press_ = control; }
  /// Why `control` is receiving the focus now.
  FocusCause TakeFocusCause(HWND control);

 private:
  /// Offers a key press to the control that has the focus; true when the
  /// core dealt with it and the message must go no further.
  bool HandleDialogKey(const MSG& message);
  FormWindow* WindowToActivate() const;

  HINSTANCE instance_;
  std::unique_ptr<ApplicationWindow> application_window_;
  std::vector<FormWindow*> windows_;  // in order of creation
  FormWindow* main_window_ = nullptr;
  FormWindow* last_active_ = nullptr;
  std::map<HWND, NativeControl*> controls_;
  HWND expected_focus_ = nullptr;
  FocusCause expected_cause_ = FocusCause::kProgram;
  HWND mouse_press_ = nullptr;
  std::exception_ptr deferred_error_;
};
