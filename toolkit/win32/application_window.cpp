#include "toolkit/win32/application_window.h"

#include "toolkit/errors.h"
#include "toolkit/win32/form_window.h"
#include "toolkit/win32/window_registry.h"

ApplicationWindow::ApplicationWindow(WindowRegistry& registry) : registry_(registry) {
  RegisterClassOnce(registry.Instance(), {.icon = "MAINICON"});

  // The caption and the minimise box give the taskbar entry its menu; at no
  // size, nothing of them is ever drawn.
  DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPSIBLINGS;
  int x = GetSystemMetrics(SM_CXSCREEN) / 2;
  int y = GetSystemMetrics(SM_CYSCREEN) / 2;
  if (!CreateWindowExA(0, kClassName, "", style, x, y, 0, 0, nullptr, nullptr, registry.Instance(),
                       this)) {
    throw EWindowingError("The application window cannot be made");
  }
  TrimSystemMenu();
  // Windows applies the starter's show command to the first ShowWindow of
  // the process in place of the one asked for. Spending that call here keeps
  // it off the launcher's windows, whose start show command the shell
  // applies itself; the window keeps no size whatever that does to it.
  ShowWindow(hwnd_, SW_HIDE);
}

ApplicationWindow::~ApplicationWindow() {
  if (hwnd_ != nullptr) DestroyWindow(hwnd_);
}

void ApplicationWindow::SetTitle(const std::string& title) { SetWindowTextA(hwnd_, title.c_str()); }

std::string ApplicationWindow::Title() const {
  char buffer[256];
  int length = GetWindowTextA(hwnd_, buffer, sizeof buffer);
  return std::string(buffer, length > 0 ? length : 0);
}

void ApplicationWindow::UpdateEntry() {
  if (registry_.AnyWindowVisible()) {
    if (!IsWindowVisible(hwnd_)) ShowWindow(hwnd_, SW_SHOWNA);
  } else if (!minimized_) {
    ShowWindow(hwnd_, SW_HIDE);
  }
}

void ApplicationWindow::Minimize() { ShowWindow(hwnd_, SW_MINIMIZE); }

bool ApplicationWindow::IsMinimized() const { return minimized_; }

ErrorSink& ApplicationWindow::Errors() { return registry_; }

LRESULT ApplicationWindow::HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_CLOSE:
      OnClose();
      return 0;
    case WM_SIZE:
      OnSize(static_cast<UINT>(wparam));
      break;
    case WM_ACTIVATE:
      if (OnActivate(LOWORD(wparam), HIWORD(wparam) != 0)) return 0;
      break;
    case WM_WINDOWPOSCHANGING: {
      // Never a size, whatever asks for one (restore, maximise, the system).
      auto* position = reinterpret_cast<WINDOWPOS*>(lparam);
      if (!(position->flags & SWP_NOSIZE)) {
        position->cx = 0;
        position->cy = 0;
      }
      break;
    }
    case WM_SYSCOMMAND:
      // The window never takes a size or a place of its own.
      switch (wparam & 0xFFF0) {
        case SC_MAXIMIZE:
        case SC_SIZE:
        case SC_MOVE:
          return 0;
      }
      break;
  }
  return Default(message, wparam, lparam);
}

void ApplicationWindow::OnClose() {
  // Close on the taskbar entry closes the main window.
  if (FormWindow* main = registry_.MainWindow()) main->Events().CloseRequested();
}

void ApplicationWindow::OnSize(UINT kind) {
  if (kind == SIZE_MINIMIZED && !minimized_) {
    minimized_ = true;
    for (FormWindow* window : registry_.Windows()) window->HideWithApplication();
  } else if (kind != SIZE_MINIMIZED && minimized_) {
    minimized_ = false;
    for (FormWindow* window : registry_.Windows()) window->ShowWithApplication();
    ActivateLastWindow();
  }
}

bool ApplicationWindow::OnActivate(UINT state, bool minimized) {
  // Activating the taskbar entry activates the window the user worked in.
  if (state == WA_INACTIVE || minimized) return false;
  return ActivateLastWindow();
}

bool ApplicationWindow::ActivateLastWindow() {
  FormWindow* window = registry_.WindowToActivate();
  if (window == nullptr) return false;
  SetActiveWindow(window->Handle());
  return true;
}

void ApplicationWindow::TrimSystemMenu() {
  HMENU menu = GetSystemMenu(hwnd_, FALSE);
  if (menu == nullptr) return;
  // Left: restore, minimise and close.
  DeleteMenu(menu, SC_MOVE, MF_BYCOMMAND);
  DeleteMenu(menu, SC_SIZE, MF_BYCOMMAND);
  DeleteMenu(menu, SC_MAXIMIZE, MF_BYCOMMAND);
}
