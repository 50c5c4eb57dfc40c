/*
 * Turns a window layout measured at 96 DPI into a top-level Win32 window and keeps that window's
 * size, font and controls right as its DPI changes. Messages reach HandleMessage, which passes
 * close, activation and minimise requests to the WindowEvents object, and control notifications
 * and drawing to the NativeControl that the registry finds for a handle. Whatever it does not
 * finish goes on to Default. Showing, hiding and activation share two pieces of state: a flag for
 * windows taken off the screen together with the application, and the control that is to get the
 * focus at the next activation.
 */
#include "toolkit/win32/form_window.h"

#include "toolkit/errors.h"
#include "toolkit/win32/application_window.h"
#include "toolkit/win32/native_controls.h"
#include "toolkit/win32/screen_scale.h"
#include "toolkit/win32/window_registry.h"

namespace {

// The style pair is used both to make the window and to work out its frame, so the two always
// agree on how thick the frame is.
struct FrameStyle {
  DWORD style;
  DWORD ex_style;
};

// WS_CLIPCHILDREN keeps the window's own painting off its controls. Any value not handled above
// the final return gets the sizeable frame.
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

// Used for the first showing of a window that is not visible, where the state chosen beforehand
// has to be part of the show command itself.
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

// The order matters: the DPI comes first, since position, size and font are computed from it, and
// the registry knows the window before the system makes it. The style has no WS_VISIBLE, so
// nothing appears until Show. The last argument of CreateWindowExA carries this object to the
// window procedure in the creation messages.
FormWindow::FormWindow(WindowRegistry& registry, ApplicationWindow& application_window,
                       const WindowParams& params, WindowEvents& events)
    : registry_(registry),
      application_window_(application_window),
      events_(events),
      layout_(params),
      dpi_(DpiAt(POINT{params.left, params.top})) {
  RegisterClassOnce(registry.Instance(), {.icon = "MAINICON", .button_face = true});

  FrameStyle frame = FrameStyleFor(params.border);
  // The position scaled too, so that the window lies where the layout
  // meant it on a screen of that many more pixels.
  const int left = Scaled(params.left, dpi_);
  const int top = Scaled(params.top, dpi_);
  SIZE outer = OuterSize(dpi_);
  font_ = CreateLayoutFont(dpi_);

  registry_.AddWindow(*this);
  if (!CreateWindowExA(frame.ex_style, kClassName, params.caption.c_str(), frame.style, left, top,
                       outer.cx, outer.cy, application_window.Handle(), nullptr,
                       registry.Instance(), this)) {
    // The destructor does not run when a constructor throws, so the registration and the font are
    // undone by hand here.
    registry_.RemoveWindow(*this);
    if (font_ != nullptr) DeleteObject(font_);
    throw EWindowingError("The window " + params.name + " cannot be made");
  }
  // Made on a monitor of another DPI than its corner's: laid out again.
  const int made_at = WindowDpi(hwnd_);
  if (made_at != dpi_) ChangeDpi(made_at, nullptr);
}

// Example for an outer layout size of 400 x 300 going to 144 DPI: if the frame at 96 DPI takes 16
// x 40, the client area is 384 x 260, which scales to 576 x 390, and the frame at 144 DPI is added
// to that. At 96 DPI an outer size is returned as it stands.
SIZE FormWindow::OuterSize(int dpi) const {
  FrameStyle frame = FrameStyleFor(layout_.border);
  if (!layout_.size_is_client && dpi == kLayoutDpi) return {layout_.width, layout_.height};
  RECT client{0, 0, layout_.width, layout_.height};
  if (!layout_.size_is_client) {
    // An outer size: its client area is what the frame at 96 DPI leaves,
    // and that client area keeps its proportion.
    RECT frame_at_layout{0, 0, 0, 0};
    // Adding the frame to an empty rectangle leaves just the frame's own thickness.
    AddFrame(frame_at_layout, frame.style, frame.ex_style, kLayoutDpi);
    client.right -= frame_at_layout.right - frame_at_layout.left;
    client.bottom -= frame_at_layout.bottom - frame_at_layout.top;
  }
  RECT outer{0, 0, Scaled(client.right, dpi), Scaled(client.bottom, dpi)};
  AddFrame(outer, frame.style, frame.ex_style, dpi);
  return {outer.right - outer.left, outer.bottom - outer.top};
}

HFONT FormWindow::CreateLayoutFont(int dpi) const {
  // The face is given as a character height: a negative font height.
  return CreateFontA(-Scaled(layout_.font_pixel_height, dpi), 0, 0, 0, FW_NORMAL, FALSE, FALSE,
                     FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                     DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, layout_.font_name.c_str());
}

// The new DPI and font must be in place before the controls are laid out, because each LayOut
// reads both from this window. A DPI of zero or less is ignored.
void FormWindow::ChangeDpi(int dpi, const RECT* suggested) {
  if (dpi <= 0) return;
  dpi_ = dpi;
  HFONT previous = font_;
  font_ = CreateLayoutFont(dpi);
  for (HWND child = GetWindow(hwnd_, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    // Children that the registry does not know as controls are passed over.
    if (NativeControl* control = registry_.ControlFor(child)) control->LayOut();
  }
  // Deleted only now, after the controls have been sent the new font; until then they still draw
  // with the old one.
  if (previous != nullptr) DeleteObject(previous);

  // The system's suggestion holds the frame at the new DPI as the system
  // draws it; without one, the frame is worked out here.
  RECT place{};
  if (suggested != nullptr) {
    place = *suggested;
  } else {
    GetWindowRect(hwnd_, &place);
    SIZE outer = OuterSize(dpi);
    place.right = place.left + outer.cx;
    place.bottom = place.top + outer.cy;
  }
  SetWindowPos(hwnd_, nullptr, place.left, place.top, place.right - place.left,
               place.bottom - place.top, SWP_NOZORDER | SWP_NOACTIVATE);
  InvalidateRect(hwnd_, nullptr, TRUE);
}

// The native window goes first, while the registry and the font that its controls use still exist.
// Destroying it destroys its child controls too, and a NativeControl that is still alive then
// detaches itself.
FormWindow::~FormWindow() {
  if (hwnd_ != nullptr) DestroyWindow(hwnd_);
  registry_.RemoveWindow(*this);
  application_window_.UpdateEntry();
  if (font_ != nullptr) DeleteObject(font_);
}

std::unique_ptr<ControlPeer> FormWindow::CreateControl(const ControlParams& params,
                                                       ControlEvents& events) {
  auto control = CreateNativeControl(registry_, *this, params, events);
  // An exception caught inside a control's window procedure is parked in the registry and surfaces
  // here. The new control is then destroyed on the way out.
  registry_.RethrowDeferredError();
  return control;
}

// A window that is already visible is raised but not put into another state, so a minimised one
// stays minimised and does not take the activation.
void FormWindow::Show() {
  if (application_window_.IsMinimized()) {
    // Comes back with the application.
    hidden_with_application_ = true;
    return;
  }
  if (!IsWindowVisible(hwnd_)) ShowWindow(hwnd_, ShowCommandFor(state_));
  application_window_.UpdateEntry();
  SetWindowPos(hwnd_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  if (!IsIconic(hwnd_)) {
    SetForegroundWindow(hwnd_);
    SetActiveWindow(hwnd_);
  }
}

void FormWindow::Hide() {
  // Cleared so that restoring the application does not bring back a window that was hidden on
  // purpose.
  hidden_with_application_ = false;
  ShowWindow(hwnd_, SW_HIDE);
  application_window_.UpdateEntry();
}

// A window that is off the screen only because the application is minimised still counts as
// visible.
bool FormWindow::IsVisible() const {
  return hidden_with_application_ || (hwnd_ != nullptr && IsWindowVisible(hwnd_));
}

void FormWindow::SetWindowState(WindowState state) {
  state_ = state;
  // While the window is hidden the state is only remembered; Show applies it later.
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

// A visible window is asked directly, since the user can change its state through the frame
// without state_ being updated.
WindowState FormWindow::GetWindowState() const {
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
  // Windows that were already hidden do not get the flag, so ShowWithApplication leaves them
  // hidden.
  if (hwnd_ == nullptr || !IsWindowVisible(hwnd_)) return;
  hidden_with_application_ = true;
  ShowWindow(hwnd_, SW_HIDE);
}

void FormWindow::ShowWithApplication() {
  if (!hidden_with_application_) return;
  hidden_with_application_ = false;
  // SW_SHOWNA shows the window without activating it; a maximised window keeps its state.
  ShowWindow(hwnd_, IsZoomed(hwnd_) ? SW_SHOWMAXIMIZED : SW_SHOWNA);
}

ErrorSink& FormWindow::Errors() { return registry_; }

// Returning from a case means the message is finished; a break hands it to Default. WM_CLOSE has
// to return, because the system's default handling would destroy the window.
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
      // The system uses the low four bits of the command itself, so they are masked off: 0xF023
      // still compares equal to SC_MINIMIZE, 0xF020.
      if ((wparam & 0xFFF0) == SC_MINIMIZE && OnMinimizeRequested()) return 0;
      break;
    case WM_COMMAND:
      // For a control's notification lparam is the control's handle; it is zero for menus and
      // accelerators.
      if (lparam != 0) {
        OnCommand(reinterpret_cast<HWND>(lparam), HIWORD(wparam));
        return 0;
      }
      break;
    case WM_DRAWITEM:
      if (OnDrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lparam))) return TRUE;
      break;
    case WM_DPICHANGED:
      // Moved to a monitor of another DPI: laid out again at its DPI.
      ChangeDpi(HIWORD(wparam), reinterpret_cast<const RECT*>(lparam));
      return 0;
  }
  return Default(message, wparam, lparam);
}

// Returns true when activation was handled in full. Default must not run then, as it would set the
// focus to the window itself and undo the choice made here.
bool FormWindow::OnActivate(UINT state, bool minimized) {
  if (state == WA_INACTIVE) {
    HWND focus = GetFocus();
    // Remembered so that the same control gets the focus back when the window is next activated.
    if (focus != nullptr && IsChild(hwnd_, focus)) {
      SetFocusOnActivation(focus, FocusCause::kWindowActivation);
    }
    return false;
  }
  if (minimized) return false;

  registry_.WindowActivated(*this);
  HWND target = focus_on_activation_;
  FocusCause cause = focus_on_activation_cause_;
  // Emptied before the focus moves, so that a target set by an event handler during the move is
  // kept for the next activation.
  SetFocusOnActivation(nullptr, FocusCause::kWindowActivation);
  // The control may have been destroyed or disabled since it was remembered, and a handle can be
  // reused by another window, hence the three checks.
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
  // Read after the event has run: true means the whole application went down, and the message is
  // kept from minimising this window as well.
  return application_window_.IsMinimized();
}

void FormWindow::OnCommand(HWND control, UINT notification) {
  if (NativeControl* native = registry_.ControlFor(control)) native->OnNotification(notification);
}

bool FormWindow::OnDrawItem(const DRAWITEMSTRUCT& item) {
  // An item that belongs to no known control is left to the default handling.
  NativeControl* native = registry_.ControlFor(item.hwndItem);
  if (native == nullptr) return false;
  native->Draw(item);
  return true;
}
