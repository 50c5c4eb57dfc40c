#pragma once
// The plumbing shared by the back end's window classes: `this` arrives as
// CreateWindowExA's lpParam, is kept in GWLP_USERDATA from WM_NCCREATE on,
// and every later message reaches the object's HandleMessage. No exception
// crosses user32: one raised while a message is handled is kept by the
// error sink and rethrown once control is back in the back end's own call.

#include <windows.h>

#include <exception>

/// Keeps an error raised inside a window procedure for later.
class ErrorSink {
 public:
  virtual ~ErrorSink() = default;
  virtual void DeferError(std::exception_ptr error) noexcept = 0;
};

/// What the back end's window classes differ in; every one of them has the
/// arrow cursor and sends its messages to its object's HandleMessage.
struct WindowClassLook {
  const char* icon = nullptr;  // an icon resource of the module; nullptr: none
  bool button_face = false;    // the background is erased in the button-face colour
};

/// Registers the window class `name` of `instance`, whose window procedure
/// is `procedure`, unless this process has already done so; throws
/// EWindowingError when the system refuses it.
void RegisterWindowClassOnce(HINSTANCE instance, const char* name, WNDPROC procedure,
                             const WindowClassLook& look);

/// `Derived` offers `kClassName`, `LRESULT HandleMessage(UINT, WPARAM,
/// LPARAM)` and `ErrorSink& Errors()`, registers its class with
/// RegisterClassOnce and passes `this` as lpParam when it creates its window.
template <class Derived>
class WindowProcedureBase {
 public:
  HWND Handle() const { return hwnd_; }

 protected:
  WindowProcedureBase() = default;
  /// The class Derived::kClassName, its messages going to WindowProcedure.
  static void RegisterClassOnce(HINSTANCE instance, const WindowClassLook& look) {
    RegisterWindowClassOnce(instance, Derived::kClassName, WindowProcedure, look);
  }
  WindowProcedureBase(const WindowProcedureBase&) = delete;
  WindowProcedureBase& operator=(const WindowProcedureBase&) = delete;
  ~WindowProcedureBase() = default;

  static LRESULT CALLBACK WindowProcedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    Derived* self = nullptr;
    if (message == WM_NCCREATE) {
      auto* create = reinterpret_cast<const CREATESTRUCTA*>(lparam);
      self = static_cast<Derived*>(create->lpCreateParams);
      self->hwnd_ = hwnd;
      SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    } else {
      self = reinterpret_cast<Derived*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    }
    // Messages before WM_NCCREATE (WM_GETMINMAXINFO) and after WM_NCDESTROY.
    if (self == nullptr) return DefWindowProcA(hwnd, message, wparam, lparam);

    LRESULT result = 0;
    try {
      result = self->HandleMessage(message, wparam, lparam);
    } catch (...) {
      self->Errors().DeferError(std::current_exception());
    }
    if (message == WM_NCDESTROY) {
      SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
      self->hwnd_ = nullptr;
    }
    return result;
  }

  /// The window's own default handling.
  LRESULT Default(UINT message, WPARAM wparam, LPARAM lparam) {
    return DefWindowProcA(hwnd_, message, wparam, lparam);
  }

  HWND hwnd_ = nullptr;
};
