#pragma once
// The application window: a top-level window that never shows a frame of
// its own (a popup of no size). It owns every window of the launcher and
// every message box, holds the application title, carries the icon
// MAINICON and the launcher's one taskbar entry, whose menu offers restore,
// minimise and close.

#include <windows.h>

#include <string>

#include "toolkit/win32/window_procedure.h"

class Win32Backend;

class ApplicationWindow : public WindowProcedureBase<ApplicationWindow> {
 public:
  static constexpr const char* kClassName = "TolvaneApplication";

  /// Registers the class (once per process) and makes the window, hidden.
  /// Throws EWindowingError when the system refuses.
  explicit ApplicationWindow(Win32Backend& backend);
  ~ApplicationWindow();

  void SetTitle(const std::string& title);
  /// At most 255 characters, as the window holds them.
  std::string Title() const;

  /// Puts the taskbar entry up, without activating anything.
  void ShowEntry();
  void HideEntry();
  void Minimize();
  bool IsMinimized() const;

 private:
  friend class WindowProcedureBase<ApplicationWindow>;
  LRESULT HandleMessage(UINT message, WPARAM wparam, LPARAM lparam);
  ErrorSink& Errors();

  void OnClose();
  void OnSize(UINT kind);
  bool OnActivate(UINT state, bool minimized);
  void TrimSystemMenu();

  Win32Backend& backend_;
  bool minimized_ = false;
};
