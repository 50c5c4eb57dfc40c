#pragma once
// The application window: a top-level window that never shows a frame of
// its own (a popup of no size). It owns every window of the launcher and
// every message box, holds the application title, carries the icon
// MAINICON and the launcher's one taskbar entry, whose menu offers restore,
// minimise and close. Minimising it takes every window off the screen;
// restoring it brings them back.

#include <windows.h>

#include <string>

#include "toolkit/win32/window_procedure.h"

class WindowRegistry;

class ApplicationWindow : public WindowProcedureBase<ApplicationWindow> {
 public:
  static constexpr const char* kClassName = "TolvaneApplication";

  /// Registers the class (once per process) and makes the window, hidden.
  /// Throws EWindowingError when the system refuses.
  explicit ApplicationWindow(WindowRegistry& registry);
  ~ApplicationWindow();

  void SetTitle(const std::string& title);
  /// At most 255 characters, as the window holds them.
  std::string Title() const;

  /// Keeps the taskbar entry up while any window is visible; putting it up
  /// activates nothing.
  void UpdateEntry();
  void Minimize();
  bool IsMinimized() const;

 private:
  friend class WindowProcedureBase<ApplicationWindow>;
  LRESULT HandleMessage(UINT message, WPARAM wparam, LPARAM lparam);
  ErrorSink& Errors();

  void OnClose();
  void OnSize(UINT kind);
  bool OnActivate(UINT state, bool minimized);
  /// Activates the window the user last worked in; false when none is there.
  bool ActivateLastWindow();
  void TrimSystemMenu();

  WindowRegistry& registry_;
  bool minimized_ = false;
};
