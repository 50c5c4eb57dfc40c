#pragma once
// The Win32 back end: native windows and controls of user32, the message
// loop on PeekMessageA, message boxes through MessageBoxA. What its window
// classes share lives in their WindowRegistry; its public face is Backend.

#include <windows.h>

#include <memory>
#include <string>

#include "toolkit/backend.h"
#include "toolkit/win32/window_registry.h"

class ApplicationWindow;

class Win32Backend final : public Backend {
 public:
  /// Registers the back end's window classes (once per process) and makes
  /// the application window, hidden. Throws EWindowingError when the
  /// system refuses.
  explicit Win32Backend(HINSTANCE instance);
  ~Win32Backend() override;
  Win32Backend(const Win32Backend&) = delete;
  Win32Backend& operator=(const Win32Backend&) = delete;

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

  /// The application window, owner of every window and message box.
  HWND ApplicationWindowHandle() const;

 private:
  /// Offers a key press to the control that has the focus; true when the
  /// core dealt with it and the message must go no further.
  bool HandleDialogKey(const MSG& message);
  /// Alt+Tab that reaches the launcher: the next of its windows activated.
  bool SwitchWindow(const MSG& message);

  WindowRegistry registry_;
  std::unique_ptr<ApplicationWindow> application_window_;
};
