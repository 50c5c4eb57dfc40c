#include "toolkit/win32/win32_backend.h"

#include <algorithm>
#include <utility>

#include "toolkit/win32/application_window.h"
#include "toolkit/win32/form_window.h"
#include "toolkit/win32/native_controls.h"

namespace {

Key KeyOf(WPARAM virtual_key) {
  switch (virtual_key) {
    case VK_TAB:
      return Key::kTab;
    case VK_RETURN:
      return Key::kEnter;
    case VK_ESCAPE:
      return Key::kEscape;
    case VK_SPACE:
      return Key::kSpace;
    case VK_UP:
      return Key::kUp;
    case VK_DOWN:
      return Key::kDown;
  }
  return Key::kOther;
}

bool IsDown(int virtual_key) { return GetKeyState(virtual_key) < 0; }

UINT MessageBoxStyle(const MessageBoxRequest& request) {
  UINT style = request.buttons == BoxButtons::kOkCancel ? MB_OKCANCEL : MB_OK;
  if (request.icon == BoxIcon::kStop) style |= MB_ICONERROR;
  return style;
}

}  // namespace

Win32Backend::Win32Backend(HINSTANCE instance) : instance_(instance) {
  application_window_ = std::make_unique<ApplicationWindow>(*this);
}

Win32Backend::~Win32Backend() {
  // Destroying the application window destroys every window it still owns.
  application_window_.reset();
}

HWND Win32Backend::ApplicationWindowHandle() const { return application_window_->Handle(); }

HWND Win32Backend::HandleOf(const WindowPeer& window) {
  return static_cast<const FormWindow&>(window).Handle();
}

// ---------------------------------------------------------------- application window

void Win32Backend::SetApplicationTitle(const std::string& title) {
  application_window_->SetTitle(title);
}

std::string Win32Backend::ApplicationTitle() const { return application_window_->Title(); }

std::unique_ptr<WindowPeer> Win32Backend::CreateWindowPeer(const WindowParams& params,
                                                           WindowEvents& events) {
  auto window = std::make_unique<FormWindow>(*this, params, events);
  RethrowDeferredError();
  return window;
}

void Win32Backend::SetMainWindow(WindowPeer* window) {
  main_window_ = static_cast<FormWindow*>(window);
}

void Win32Backend::MinimizeApplication() { application_window_->Minimize(); }

void Win32Backend::CloseMainWindow() {
  if (main_window_ != nullptr) main_window_->Events().CloseRequested();
}

void Win32Backend::ApplicationMinimized() {
  for (FormWindow* window : windows_) window->HideWithApplication();
}

void Win32Backend::ApplicationRestored() {
  for (FormWindow* window : windows_) window->ShowWithApplication();
  ActivateLastWindow();
}

bool Win32Backend::IsApplicationMinimized() const { return application_window_->IsMinimized(); }

FormWindow* Win32Backend::WindowToActivate() const {
  auto usable = [](const FormWindow* window) {
    return window != nullptr && window->Handle() != nullptr && IsWindowVisible(window->Handle()) &&
           IsWindowEnabled(window->Handle());
  };
  if (usable(last_active_)) return last_active_;
  if (usable(main_window_)) return main_window_;
  return nullptr;
}

bool Win32Backend::ActivateLastWindow() {
  FormWindow* window = WindowToActivate();
  if (window == nullptr) return false;
  SetActiveWindow(window->Handle());
  return true;
}

// ---------------------------------------------------------------- windows

void Win32Backend::AddWindow(FormWindow& window) { windows_.push_back(&window); }

void Win32Backend::RemoveWindow(FormWindow& window) {
  windows_.erase(std::remove(windows_.begin(), windows_.end(), &window), windows_.end());
  if (main_window_ == &window) main_window_ = nullptr;
  if (last_active_ == &window) last_active_ = nullptr;
}

void Win32Backend::WindowActivated(FormWindow& window) { last_active_ = &window; }

void Win32Backend::WindowVisibilityChanged() {
  bool any_visible = std::any_of(windows_.begin(), windows_.end(),
                                 [](const FormWindow* window) { return window->IsVisible(); });
  if (any_visible) {
    application_window_->ShowEntry();
  } else {
    application_window_->HideEntry();
  }
}

// ---------------------------------------------------------------- controls and focus

void Win32Backend::AddControl(HWND handle, NativeControl& control) { controls_[handle] = &control; }

void Win32Backend::RemoveControl(HWND handle) { controls_.erase(handle); }

NativeControl* Win32Backend::ControlFor(HWND handle) const {
  auto found = controls_.find(handle);
  return found == controls_.end() ? nullptr : found->second;
}

void Win32Backend::FocusWithCause(HWND control, FocusCause cause) {
  expected_focus_ = control;
  expected_cause_ = cause;
  ::SetFocus(control);
  expected_focus_ = nullptr;
}

FocusCause Win32Backend::TakeFocusCause(HWND control) {
  if (control == expected_focus_) {
    expected_focus_ = nullptr;
    return expected_cause_;
  }
  if (control == mouse_press_) return FocusCause::kMouse;
  return FocusCause::kKeyboard;
}

// ---------------------------------------------------------------- message loop

void Win32Backend::PostQuit() { PostQuitMessage(0); }

LoopTurn Win32Backend::RunTurn() {
  MSG message;
  if (!PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    // Nothing waiting, and the launcher has no idle work: sleep until a
    // message arrives.
    WaitMessage();
    return LoopTurn::kHandled;
  }
  if (message.message == WM_QUIT) return LoopTurn::kQuit;
  if (!HandleDialogKey(message)) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  RethrowDeferredError();
  return LoopTurn::kHandled;
}

bool Win32Backend::HandleDialogKey(const MSG& message) {
  if (message.message != WM_KEYDOWN && message.message != WM_SYSKEYDOWN) return false;
  NativeControl* control = ControlFor(message.hwnd);
  if (control == nullptr) return false;
  Modifiers modifiers;
  modifiers.shift = IsDown(VK_SHIFT);
  modifiers.ctrl = IsDown(VK_CONTROL);
  modifiers.alt = IsDown(VK_MENU) || (message.lParam & (1 << 29)) != 0;
  return control->Events().KeyDown(KeyOf(message.wParam), modifiers);
}

// ---------------------------------------------------------------- errors

void Win32Backend::DeferError(std::exception_ptr error) noexcept {
  // The first error of a call is the one that stopped it.
  if (!deferred_error_) deferred_error_ = std::move(error);
}

void Win32Backend::RethrowDeferredError() {
  if (!deferred_error_) return;
  std::rethrow_exception(std::exchange(deferred_error_, nullptr));
}

// ---------------------------------------------------------------- messages and feedback

void Win32Backend::ShowMessageBox(const MessageBoxRequest& request) {
  UINT style = MessageBoxStyle(request);
  if (request.owner == BoxOwner::kNone) {
    MessageBoxA(nullptr, request.text.c_str(), request.caption.c_str(), style | MB_TASKMODAL);
    return;
  }

  // The box is owned by the application window, which the box disables;
  // the launcher's other windows are disabled here, and everything comes
  // back as it was once the box is gone.
  HWND active = GetActiveWindow();
  HWND focus = GetFocus();
  for (FormWindow* window : windows_) {
    if (window->Handle() == active && focus != nullptr && IsChild(active, focus)) {
      window->SetFocusOnActivation(focus, FocusCause::kWindowActivation);
    }
  }
  std::vector<HWND> disabled;
  for (FormWindow* window : windows_) {
    HWND handle = window->Handle();
    if (handle != nullptr && IsWindowVisible(handle) && IsWindowEnabled(handle)) {
      EnableWindow(handle, FALSE);
      disabled.push_back(handle);
    }
  }

  MessageBoxA(ApplicationWindowHandle(), request.text.c_str(), request.caption.c_str(), style);

  for (HWND handle : disabled) {
    if (IsWindow(handle)) EnableWindow(handle, TRUE);
  }
  if (active != nullptr && IsWindow(active) && IsWindowVisible(active)) SetActiveWindow(active);
  if (focus != nullptr && IsWindow(focus) && GetFocus() != focus && IsWindowEnabled(focus) &&
      GetActiveWindow() == GetAncestor(focus, GA_ROOT)) {
    FocusWithCause(focus, FocusCause::kWindowActivation);
  }
  RethrowDeferredError();
}

void Win32Backend::Beep() { MessageBeep(0); }

// ---------------------------------------------------------------- start-up information

StartShow Win32Backend::StartShowCommand() const {
  STARTUPINFOA info{};
  info.cb = sizeof info;
  GetStartupInfoA(&info);
  WORD show = (info.dwFlags & STARTF_USESHOWWINDOW) ? info.wShowWindow : SW_SHOWDEFAULT;
  switch (show) {
    case SW_SHOWMAXIMIZED:
      return StartShow::kMaximize;
    case SW_SHOWMINNOACTIVE:
      return StartShow::kMinimizeNoActivate;
  }
  return StartShow::kDefault;
}

std::string Win32Backend::DecimalSeparator() const {
  char buffer[8];
  int length = GetLocaleInfoA(GetThreadLocale(), LOCALE_SDECIMAL, buffer, sizeof buffer);
  // The count includes the terminating zero.
  if (length <= 1) return ".";
  return std::string(buffer, length - 1);
}
