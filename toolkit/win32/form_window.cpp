/*
 * Turns a native top-level window into the core's window peer. Messages arrive in HandleMessage,
 * which passes close, activation and minimise requests to the core's events and hands control
 * notifications and drawing to the control object the registry finds. Two pieces of state outlive
 * the visible window: hidden_with_application_ marks a window that counts as shown while the
 * application is minimised, and focus_on_activation_ holds the control due the focus at the next
 * activation. The registry must know the window before it is created and until it is destroyed.
 */
#include "toolkit/win32/form_window.h"

#include "toolkit/errors.h"
#include "toolkit/win32/application_window.h"
#include "toolkit/win32/native_controls.h"
#include "toolkit/win32/window_registry.h"

namespace {

struct FrameStyle {
  DWORD style;
  DWORD ex_style;
};

// Neither style holds WS_VISIBLE, so the window starts hidden. The constructor uses the same pair
// to work out the outer size and to create the window; the two must agree or the client area comes
// out wrong.
FrameStyle FrameStyleFor(BorderStyle border) {
  switch (border) {
    case BorderStyle::kToolWindow:
      // Fixed size, small caption, the close box only.
      return {WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN, WS_EX_TOOLWINDOW};
    case BorderStyle::kSizeable:
      break;
  }
  return {WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0};
}

int ShowCommandFor(WindowState state) {
  switch (state) {
    case WindowState::kMinimized:
      return SW_SHOWMINIMIZED;
    case WindowState::kMaximized:
      return SW_SHOWMAXIMIZED;
    case WindowState::kNormal:
      break;
  }
  return SW_SHOWNORMAL;
}

}  // namespace

FormWindow::FormWindow(WindowRegistry& registry, ApplicationWindow& application_window,
                       const WindowParams& params, WindowEvents& events)
    : registry_(registry), application_window_(application_window), events_(events) {
  RegisterClassOnce(registry.Instance(), {.icon = "MAINICON", .button_face = true});

  FrameStyle frame = FrameStyleFor(params.border);
  RECT outer{0, 0, params.width, params.height};
  // AdjustWindowRectEx moves all four edges outwards. With borders of 8, a client width of 300
  // gives left -8 and right 308, which is why the width is taken below as right minus left, 316.
  if (params.size_is_client) AdjustWindowRectEx(&outer, frame.style, FALSE, frame.ex_style);

  // The face is given as a character height: a negative font height.
  font_ = CreateFontA(-params.font_pixel_height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                      DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                      DEFAULT_PITCH | FF_SWISS, params.font_name.c_str());

  // CreateWindowExA sends messages before it returns, so the window is registered first. When
  // creation fails, the entry and the font are undone by hand, because the destructor does not run
  // for a constructor that throws.
  registry_.AddWindow(*this);
  if (!CreateWindowExA(frame.ex_style, kClassName, params.caption.c_str(), frame.style, params.left,
                       params.top, outer.right - outer.left, outer.bottom - outer.top,
                       application_window.Handle(), nullptr, registry.Instance(), this)) {
    registry_.RemoveWindow(*this);
    if (font_ != nullptr) DeleteObject(font_);
    throw EWindowingError("The window " + params.name + " cannot be made");
  }
}

FormWindow::~FormWindow() {
  // The window goes first, while the registry entry and the font its controls draw with still
  // exist; the taskbar entry is brought up to date once the registry has let go of this window.
  if (hwnd_ != nullptr) DestroyWindow(hwnd_);
  registry_.RemoveWindow(*this);
  application_window_.UpdateEntry();
  if (font_ != nullptr) DeleteObject(font_);
}

std::unique_ptr<ControlPeer> FormWindow::CreateControl(const ControlParams& params,
                                                       ControlEvents& events) {
  auto control = CreateNativeControl(registry_, *this, params, events);
  // Errors thrown inside message handlers during creation are stored, not propagated; this raises
  // them here, and the new control is destroyed on the way out.
  registry_.RethrowDeferredError();
  return control;
}

void FormWindow::Show() {
  if (application_window_.IsMinimized()) {
    // Comes back with the application.
    hidden_with_application_ = true;
    return;
  }
  // The stored state is applied only when the window is hidden, so calling Show on a visible
  // window raises it without changing its size.
  if (!IsWindowVisible(hwnd_)) ShowWindow(hwnd_, ShowCommandFor(state_));
  application_window_.UpdateEntry();
  SetWindowPos(hwnd_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  if (!IsIconic(hwnd_)) {
    SetForegroundWindow(hwnd_);
    SetActiveWindow(hwnd_);
  }
}

void FormWindow::Hide() {
  // Cleared so that a window hidden while the application is minimised does not come back when it
  // is restored.
  hidden_with_application_ = false;
  ShowWindow(hwnd_, SW_HIDE);
  application_window_.UpdateEntry();
}

bool FormWindow::IsVisible() const {
  return hidden_with_application_ || (hwnd_ != nullptr && IsWindowVisible(hwnd_));
}

void FormWindow::SetWindowState(WindowState state) {
  // Kept even when the window is hidden, for the next Show to apply.
  state_ = state;
  if (hwnd_ == nullptr || !IsWindowVisible(hwnd_)) return;
  switch (state) {
    case WindowState::kMinimized:
      ShowWindow(hwnd_, SW_MINIMIZE);
      break;
    case WindowState::kMaximized:
      ShowWindow(hwnd_, SW_MAXIMIZE);
      break;
    case WindowState::kNormal:
      ShowWindow(hwnd_, SW_RESTORE);
      break;
  }
}

WindowState FormWindow::GetWindowState() const {
  // Tested first: the window is off the screen now, and the next line would answer with the stored
  // state instead.
  if (hidden_with_application_) return WindowState::kMinimized;
  if (hwnd_ == nullptr || !IsWindowVisible(hwnd_)) return state_;
  if (IsIconic(hwnd_)) return WindowState::kMinimized;
  if (IsZoomed(hwnd_)) return WindowState::kMaximized;
  return WindowState::kNormal;
}

void FormWindow::SetFocusOnActivation(HWND control, FocusCause cause) {
  focus_on_activation_ = control;
  focus_on_activation_cause_ = cause;
}

void FormWindow::HideWithApplication() {
  // A window that is already hidden gets no mark, so ShowWithApplication leaves it hidden.
  if (hwnd_ == nullptr || !IsWindowVisible(hwnd_)) return;
  hidden_with_application_ = true;
  ShowWindow(hwnd_, SW_HIDE);
}

void FormWindow::ShowWithApplication() {
  if (!hidden_with_application_) return;
  hidden_with_application_ = false;
  // A hidden window stays zoomed, so IsZoomed still tells how it looked. SW_SHOWNA shows it
  // without activating it.
  ShowWindow(hwnd_, IsZoomed(hwnd_) ? SW_SHOWMAXIMIZED : SW_SHOWNA);
}

ErrorSink& FormWindow::Errors() { return registry_; }

LRESULT FormWindow::HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_CLOSE:
      // No close handling of the window's own: the core hides it or quits.
      events_.CloseRequested();
      return 0;
    case WM_ACTIVATE:
      if (OnActivate(LOWORD(wparam), HIWORD(wparam) != 0)) return 0;
      break;
    case WM_SYSCOMMAND:
      // The system uses the low four bits itself: 0xF022 masks to 0xF020, which is SC_MINIMIZE.
      if ((wparam & 0xFFF0) == SC_MINIMIZE && OnMinimizeRequested()) return 0;
      break;
    case WM_COMMAND:
      // A zero lparam means a menu or accelerator, with no control to notify.
      if (lparam != 0) {
        OnCommand(reinterpret_cast<HWND>(lparam), HIWORD(wparam));
        return 0;
      }
      break;
    case WM_DRAWITEM:
      if (OnDrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lparam))) return TRUE;
      break;
  }
  return Default(message, wparam, lparam);
}

// Returns true when the focus has been settled here. The default handling must then be skipped,
// since it would move the focus to the window itself.
bool FormWindow::OnActivate(UINT state, bool minimized) {
  if (state == WA_INACTIVE) {
    HWND focus = GetFocus();
    if (focus != nullptr && IsChild(hwnd_, focus)) {
      SetFocusOnActivation(focus, FocusCause::kWindowActivation);
    }
    return false;
  }
  if (minimized) return false;

  registry_.WindowActivated(*this);
  // Taken and cleared before the focus moves, so a target serves once and one stored by a focus
  // handler meanwhile is not wiped.
  HWND target = focus_on_activation_;
  FocusCause cause = focus_on_activation_cause_;
  SetFocusOnActivation(nullptr, FocusCause::kWindowActivation);
  // The control may have been destroyed or disabled since it was stored.
  if (target != nullptr && IsWindow(target) && IsChild(hwnd_, target) && IsWindowEnabled(target)) {
    registry_.FocusWithCause(target, cause);
  } else {
    // Keys go to the window until the core gives a control the focus.
    SetFocus(hwnd_);
  }
  events_.Activated();
  return true;
}

bool FormWindow::OnMinimizeRequested() {
  // The core minimises the whole application for the main window; for any
  // other window the system's own minimising goes ahead.
  events_.MinimizeRequested();
  return application_window_.IsMinimized();
}

void FormWindow::OnCommand(HWND control, UINT notification) {
  // A notification sent before Create has registered its control finds no object here and is
  // dropped.
  if (NativeControl* native = registry_.ControlFor(control)) native->OnNotification(notification);
}

bool FormWindow::OnDrawItem(const DRAWITEMSTRUCT& item) {
  NativeControl* native = registry_.ControlFor(item.hwndItem);
  if (native == nullptr) return false;
  native->Draw(item);
  return true;
}
