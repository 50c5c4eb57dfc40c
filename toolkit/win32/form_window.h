#pragma once
// A launcher window (the Loading window, the New User window): a top-level
// window owned by the application window, so it has no taskbar entry of its
// own. It reports close, activation and minimise requests to the core and
// keeps the focus of its controls across deactivation.

#include <windows.h>

#include <memory>

#include "toolkit/backend.h"
#include "toolkit/win32/window_procedure.h"

class ApplicationWindow;
class WindowRegistry;

class FormWindow final : public WindowPeer, public WindowProcedureBase<FormWindow> {
 public:
  static constexpr const char* kClassName = "TolvaneForm";

  /// Makes the window, hidden. Throws EWindowingError when the system refuses.
  FormWindow(WindowRegistry& registry, ApplicationWindow& application_window,
             const WindowParams& params, WindowEvents& events);
  ~FormWindow() override;

  /// The native window of `window`, a peer the Win32 back end made.
  static HWND HandleOf(const WindowPeer& window) {
    return static_cast<const FormWindow&>(window).Handle();
  }

  // WindowPeer
  std::unique_ptr<ControlPeer> CreateControl(const ControlParams& params,
                                             ControlEvents& events) override;
  void Show() override;
  void Hide() override;
  bool IsVisible() const override;
  void SetWindowState(WindowState state) override;
  WindowState GetWindowState() const override;

  WindowEvents& Events() const { return events_; }
  /// The window's font: the layout's face at the window's DPI.
  HFONT Font() const { return font_; }
  /// The DPI the window is laid out at; the layout's pixels are at 96.
  int Dpi() const { return dpi_; }
  /// Lays the window and its controls out at `dpi`, the window at
  /// `suggested` (the system's place for it at that DPI); when null, where
  /// it is, at the layout's size at that DPI.
  void ChangeDpi(int dpi, const RECT* suggested);
  bool IsActive() const { return hwnd_ != nullptr && GetActiveWindow() == hwnd_; }
  /// The control that receives the focus, with `cause`, when the window is
  /// next activated.
  void SetFocusOnActivation(HWND control, FocusCause cause);
  /// The application is being minimised: off the screen until it is restored.
  void HideWithApplication();
  void ShowWithApplication();

 private:
  friend class WindowProcedureBase<FormWindow>;
  LRESULT HandleMessage(UINT message, WPARAM wparam, LPARAM lparam);
  ErrorSink& Errors();

  bool OnActivate(UINT state, bool minimized);
  bool OnMinimizeRequested();
  void OnCommand(HWND control, UINT notification);
  bool OnDrawItem(const DRAWITEMSTRUCT& item);
  /// The window's outer size at `dpi`: the layout's client area scaled,
  /// with the frame at that DPI.
  SIZE OuterSize(int dpi) const;
  HFONT CreateLayoutFont(int dpi) const;

  WindowRegistry& registry_;
  ApplicationWindow& application_window_;
  WindowEvents& events_;
  WindowParams layout_;  // at 96 DPI
  int dpi_;
  HFONT font_ = nullptr;
  WindowState state_ = WindowState::kNormal;  // the state to show in while hidden
  HWND focus_on_activation_ = nullptr;
  FocusCause focus_on_activation_cause_ = FocusCause::kWindowActivation;
  bool hidden_with_application_ = false;
};
