#include "toolkit/win32/win32_backend.h"

#include <vector>

#include "base/wide_text_win32.h"
#include "toolkit/win32/application_window.h"
#include "toolkit/win32/form_window.h"
#include "toolkit/win32/native_controls.h"
#include "toolkit/win32/win32_input.h"

namespace {

UINT MessageBoxStyle(const MessageBoxRequest& request) {
  UINT style = request.buttons == BoxButtons::kOkCancel ? MB_OKCANCEL : MB_OK;
  if (request.icon == BoxIcon::kStop) style |= MB_ICONERROR;
  return style;
}

}  // namespace

// The registry is declared before the application window, so it exists when the window is built
// from it and outlives that window on destruction.
Win32Backend::Win32Backend(HINSTANCE instance) : registry_(instance) {
  application_window_ = std::make_unique<ApplicationWindow>(registry_);
}

Win32Backend::~Win32Backend() {
  // Destroying the application window destroys every window it still owns.
  application_window_.reset();
}

HWND Win32Backend::ApplicationWindowHandle() const { return application_window_->Handle(); }

// ---------------------------------------------------------------- application window

void Win32Backend::SetApplicationTitle(const std::string& title) {
  application_window_->SetTitle(title);
}

std::string Win32Backend::ApplicationTitle() const { return application_window_->Title(); }

// ---------------------------------------------------------------- windows

std::unique_ptr<WindowPeer> Win32Backend::CreateWindowPeer(const WindowParams& params,
                                                           WindowEvents& events) {
  auto window = std::make_unique<FormWindow>(registry_, *application_window_, params, events);
  // If a handler failed during construction, the error leaves here and unwinding destroys the new
  // window, so the caller gets no half-made peer.
  registry_.RethrowDeferredError();
  return window;
}

void Win32Backend::SetMainWindow(WindowPeer* window) {
  // The cast is unchecked: a non-null pointer must come from this back end's CreateWindowPeer.
  registry_.SetMainWindow(static_cast<FormWindow*>(window));
}

void Win32Backend::MinimizeApplication() { application_window_->Minimize(); }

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
  if (!SwitchWindow(message) && !HandleDialogKey(message)) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  registry_.RethrowDeferredError();
  return LoopTurn::kHandled;
}

bool Win32Backend::SwitchWindow(const MSG& message) {
  // Where the system has a window switcher it takes Alt+Tab before any
  // program sees it; where it has none (a wine virtual desktop), the key
  // reaches the active window and would do nothing. The launcher then
  // switches among its own windows, so that on the first start the New
  // User window is reachable from the Loading window by keyboard.
  constexpr LPARAM kAltHeld = 1 << 29;
  if (message.message != WM_SYSKEYDOWN || message.wParam != VK_TAB) return false;
  if (!(message.lParam & kAltHeld)) return false;
  FormWindow* next = registry_.WindowBehind(GetActiveWindow());
  if (next == nullptr) return false;
  SetForegroundWindow(next->Handle());
  SetActiveWindow(next->Handle());
  return true;
}

bool Win32Backend::HandleDialogKey(const MSG& message) {
  if (message.message != WM_KEYDOWN && message.message != WM_SYSKEYDOWN) return false;
  NativeControl* control = registry_.ControlFor(message.hwnd);
  if (control == nullptr) return false;
  return control->Events().KeyDown(NeutralKey(message.wParam), NeutralModifiers(message.lParam));
}

// ---------------------------------------------------------------- messages and feedback

void Win32Backend::ShowMessageBox(const MessageBoxRequest& request) {
  UINT style = MessageBoxStyle(request);
  if (request.owner == BoxOwner::kNone) {
    MessageBoxW(nullptr, WideFromUtf8(request.text).c_str(), WideFromUtf8(request.caption).c_str(),
                style | MB_TASKMODAL);
    return;
  }

  // The box is owned by the application window, which the box disables;
  // the launcher's other windows are disabled here, and everything comes
  // back as it was once the box is gone.
  HWND active = GetActiveWindow();
  HWND focus = GetFocus();
  for (FormWindow* window : registry_.Windows()) {
    if (window->Handle() == active && focus != nullptr && IsChild(active, focus)) {
      window->SetFocusOnActivation(focus, FocusCause::kWindowActivation);
    }
  }
  std::vector<HWND> disabled;
  for (FormWindow* window : registry_.Windows()) {
    HWND handle = window->Handle();
    if (handle != nullptr && IsWindowVisible(handle) && IsWindowEnabled(handle)) {
      EnableWindow(handle, FALSE);
      disabled.push_back(handle);
    }
  }

  MessageBoxW(ApplicationWindowHandle(), WideFromUtf8(request.text).c_str(),
              WideFromUtf8(request.caption).c_str(), style);

  for (HWND handle : disabled) {
    if (IsWindow(handle)) EnableWindow(handle, TRUE);
  }
  if (active != nullptr && IsWindow(active) && IsWindowVisible(active)) SetActiveWindow(active);
  if (focus != nullptr && IsWindow(focus) && GetFocus() != focus && IsWindowEnabled(focus) &&
      GetActiveWindow() == GetAncestor(focus, GA_ROOT)) {
    registry_.FocusWithCause(focus, FocusCause::kWindowActivation);
  }
  registry_.RethrowDeferredError();
}

void Win32Backend::Beep() { MessageBeep(0); }

// ---------------------------------------------------------------- start-up information

StartShow Win32Backend::StartShowCommand() const {
  STARTUPINFOA info{};
  info.cb = sizeof info;
  GetStartupInfoA(&info);
  // wShowWindow has meaning only when the flag is set.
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
  // A one-character separator gives 2, so one character is kept; failure gives 0 and an empty
  // separator 1, and both fall back to a point.
  int length = GetLocaleInfoA(GetThreadLocale(), LOCALE_SDECIMAL, buffer, sizeof buffer);
  // The count includes the terminating zero.
  if (length <= 1) return ".";
  return std::string(buffer, length - 1);
}
