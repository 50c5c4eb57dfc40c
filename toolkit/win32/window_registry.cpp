#include "toolkit/win32/window_registry.h"

#include <algorithm>
#include <utility>

#include "toolkit/win32/form_window.h"

// ---------------------------------------------------------------- windows

void WindowRegistry::AddWindow(FormWindow& window) { windows_.push_back(&window); }

void WindowRegistry::RemoveWindow(FormWindow& window) {
  // Erases every entry for the window, and does nothing if it was not added.
  std::erase(windows_, &window);
  if (main_window_ == &window) main_window_ = nullptr;
  if (last_active_ == &window) last_active_ = nullptr;
}

bool WindowRegistry::AnyWindowVisible() const {
  return std::any_of(windows_.begin(), windows_.end(),
                     [](const FormWindow* window) { return window->IsVisible(); });
}

FormWindow* WindowRegistry::WindowToActivate() const {
  auto usable = [](const FormWindow* window) {
    return window != nullptr && window->Handle() != nullptr && IsWindowVisible(window->Handle()) &&
           IsWindowEnabled(window->Handle());
  };
  // The main window is tried only if the last active one is gone, hidden or disabled, for example
  // behind a modal dialog.
  if (usable(last_active_)) return last_active_;
  if (usable(main_window_)) return main_window_;
  return nullptr;
}

FormWindow* WindowRegistry::WindowBehind(HWND active) const {
  auto usable = [this, active](HWND handle) -> FormWindow* {
    if (handle == active || !IsWindowVisible(handle) || !IsWindowEnabled(handle)) return nullptr;
    auto it = std::find_if(windows_.begin(), windows_.end(), [handle](const FormWindow* window) {
      return window->Handle() == handle;
    });
    return it == windows_.end() ? nullptr : *it;
  };
  if (active != nullptr) {
    for (HWND below = GetWindow(active, GW_HWNDNEXT); below;
         below = GetWindow(below, GW_HWNDNEXT)) {
      if (FormWindow* window = usable(below)) return window;
    }
  }
  HWND first = GetTopWindow(nullptr);
  for (HWND window = first; window; window = GetWindow(window, GW_HWNDNEXT)) {
    if (FormWindow* found = usable(window)) return found;
  }
  return nullptr;
}

// ---------------------------------------------------------------- controls

void WindowRegistry::AddControl(HWND handle, NativeControl& control) {
  // Adding a handle again replaces its earlier control.
  controls_[handle] = &control;
}

void WindowRegistry::RemoveControl(HWND handle) { controls_.erase(handle); }

NativeControl* WindowRegistry::ControlFor(HWND handle) const {
  auto found = controls_.find(handle);
  return found == controls_.end() ? nullptr : found->second;
}

// ---------------------------------------------------------------- focus causes

void WindowRegistry::FocusWithCause(HWND control, FocusCause cause) {
  // Must be set before SetFocus, which sends WM_SETFOCUS before it returns.
  expected_focus_ = control;
  expected_cause_ = cause;
  ::SetFocus(control);
  // Drops a cause nobody took, so that a later focus change does not report it.
  expected_focus_ = nullptr;
}

FocusCause WindowRegistry::TakeFocusCause(HWND control) {
  if (control == expected_focus_) {
    expected_focus_ = nullptr;
    return expected_cause_;
  }
  if (control == mouse_press_) return FocusCause::kMouse;
  return FocusCause::kKeyboard;
}

// ---------------------------------------------------------------- errors

void WindowRegistry::DeferError(std::exception_ptr error) noexcept {
  // The first error of a call is the one that stopped it.
  if (!deferred_error_) deferred_error_ = std::move(error);
}

void WindowRegistry::RethrowDeferredError() {
  if (!deferred_error_) return;
  // Empties the slot before throwing, so the next error can be kept.
  std::rethrow_exception(std::exchange(deferred_error_, nullptr));
}
