#pragma once
// Helpers for tests of the Win32 back end in the test's own process: play
// keys and mouse presses through the real message loop, answer message
// boxes as soon as they are up, and count what the core asks of the back
// end besides the windows.

#include <windows.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "toolkit/backend.h"
#include "toolkit/win32/win32_backend.h"

/// Runs loop turns while messages are waiting. True when a turn took the
/// quit request (the turns stop there).
inline bool RunWaitingTurns(Backend& backend) {
  MSG waiting;
  for (int turn = 0; turn < 10000; ++turn) {
    if (!PeekMessageA(&waiting, nullptr, 0, 0, PM_NOREMOVE)) return false;
    if (backend.RunTurn() == LoopTurn::kQuit) return true;
  }
  return false;
}

/// Holds a modifier key (VK_SHIFT, VK_CONTROL or VK_MENU), or lets it go,
/// in this thread's keyboard state, as GetKeyState reports it, for as long
/// as it lives.
class HeldKey {
 public:
  HeldKey(int virtual_key, bool held) {
    GetKeyboardState(saved_);
    BYTE state[256];
    GetKeyboardState(state);
    BYTE value = held ? 0x80 : 0;
    state[virtual_key] = value;
    state[LeftKeyOf(virtual_key)] = value;
    SetKeyboardState(state);
  }
  ~HeldKey() { SetKeyboardState(saved_); }
  HeldKey(const HeldKey&) = delete;
  HeldKey& operator=(const HeldKey&) = delete;

 private:
  static int LeftKeyOf(int virtual_key) {
    switch (virtual_key) {
      case VK_SHIFT:
        return VK_LSHIFT;
      case VK_CONTROL:
        return VK_LCONTROL;
      case VK_MENU:
        return VK_LMENU;
    }
    return virtual_key;
  }
  BYTE saved_[256];
};

/// Queues a key press and release for `target`, as the keyboard would.
inline void PostKey(HWND target, UINT virtual_key) {
  UINT scan = MapVirtualKeyA(virtual_key, 0 /* MAPVK_VK_TO_VSC */);
  PostMessageA(target, WM_KEYDOWN, virtual_key, 1 | (scan << 16));
  PostMessageA(target, WM_KEYUP, virtual_key, 1 | (scan << 16) | (3u << 30));
}

/// Queues typed characters for `target`.
inline void PostCharacters(HWND target, const std::string& characters) {
  for (char c : characters) PostMessageA(target, WM_CHAR, static_cast<unsigned char>(c), 1);
}

/// The child window of `parent` at a point of its client area.
inline HWND ChildAt(HWND parent, int x, int y) {
  HWND child = ChildWindowFromPointEx(parent, POINT{x, y}, CWP_ALL);
  return child == parent ? nullptr : child;
}

inline std::string WindowText(HWND window) {
  char buffer[1024];
  int length = GetWindowTextA(window, buffer, sizeof buffer);
  return std::string(buffer, length > 0 ? length : 0);
}

/// What a message box showed.
struct ShownMessageBox {
  HWND owner = nullptr;
  std::string caption;
  std::string text;
  bool has_ok = false;
  bool has_cancel = false;
  HICON icon = nullptr;  // the icon shown, nullptr when none
};

class MessageBoxAnswerer;
inline MessageBoxAnswerer* active_answerer = nullptr;

/// While it lives, every message box of this thread is recorded once it
/// is up and filled in, `while_up` runs with it, and it is answered with
/// the button `answer`, so that the code that showed it goes on without
/// waiting.
class MessageBoxAnswerer {
 public:
  explicit MessageBoxAnswerer(int answer = IDOK, std::function<void(HWND)> while_up = {})
      : answer_(answer), while_up_(std::move(while_up)) {
    active_answerer = this;
    activation_hook_ = SetWindowsHookExA(WH_CBT, ActivationHook, nullptr, GetCurrentThreadId());
    dialog_hook_ = SetWindowsHookExA(WH_MSGFILTER, DialogLoopHook, nullptr, GetCurrentThreadId());
  }
  ~MessageBoxAnswerer() {
    UnhookWindowsHookEx(dialog_hook_);
    UnhookWindowsHookEx(activation_hook_);
    active_answerer = nullptr;
  }
  MessageBoxAnswerer(const MessageBoxAnswerer&) = delete;
  MessageBoxAnswerer& operator=(const MessageBoxAnswerer&) = delete;

  const std::vector<ShownMessageBox>& boxes() const { return boxes_; }

 private:
  // A box is noticed when it is activated, and read and answered from its
  // own modal loop, by which time its texts, icon and buttons are set.
  static LRESULT CALLBACK ActivationHook(int code, WPARAM wparam, LPARAM lparam) {
    if (code == HCBT_ACTIVATE && active_answerer != nullptr) {
      active_answerer->Activating(reinterpret_cast<HWND>(wparam));
    }
    return CallNextHookEx(nullptr, code, wparam, lparam);
  }

  static LRESULT CALLBACK DialogLoopHook(int code, WPARAM wparam, LPARAM lparam) {
    if (code == MSGF_DIALOGBOX && active_answerer != nullptr) {
      active_answerer->InLoop(*reinterpret_cast<const MSG*>(lparam));
    }
    return CallNextHookEx(nullptr, code, wparam, lparam);
  }

  void Activating(HWND window) {
    char class_name[16] = {};
    GetClassNameA(window, class_name, sizeof class_name);
    // A message box is a dialog with its text in the static 0xFFFF.
    if (std::string(class_name) != "#32770" || GetDlgItem(window, 0xFFFF) == nullptr) return;
    if (!seen_.insert(window).second) return;
    pending_.insert(window);
    PostMessageA(window, WM_NULL, 0, 0);  // wakes its loop
  }

  void InLoop(const MSG& message) {
    for (HWND box : pending_) {
      if (message.hwnd != box && !IsChild(box, message.hwnd)) continue;
      pending_.erase(box);
      Answer(box);
      return;
    }
  }

  void Answer(HWND window) {
    auto shown = [window](int id) {
      HWND item = GetDlgItem(window, id);
      return item != nullptr && IsWindowVisible(item);
    };
    ShownMessageBox box;
    box.owner = GetWindow(window, GW_OWNER);
    box.caption = WindowText(window);
    box.text = WindowText(GetDlgItem(window, 0xFFFF));
    box.has_ok = shown(IDOK);
    box.has_cancel = shown(IDCANCEL);
    for (HWND child = GetWindow(window, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
      LONG style = GetWindowLongA(child, GWL_STYLE);
      if ((style & SS_TYPEMASK) == SS_ICON && IsWindowVisible(child)) {
        box.icon = reinterpret_cast<HICON>(SendMessageA(child, STM_GETICON, 0, 0));
      }
    }
    boxes_.push_back(box);
    if (while_up_) while_up_(window);
    PostMessageA(window, WM_COMMAND, MAKEWPARAM(answer_, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(window, answer_)));
  }

  int answer_;
  std::function<void(HWND)> while_up_;
  HHOOK activation_hook_ = nullptr;
  HHOOK dialog_hook_ = nullptr;
  std::set<HWND> seen_;
  std::set<HWND> pending_;
  std::vector<ShownMessageBox> boxes_;
};

/// The Win32 back end as the core sees it, counting beeps and quit
/// requests on the way.
class CountingBackend : public Backend {
 public:
  explicit CountingBackend(Win32Backend& real) : real_(real) {}

  void SetApplicationTitle(const std::string& title) override { real_.SetApplicationTitle(title); }
  std::string ApplicationTitle() const override { return real_.ApplicationTitle(); }
  std::unique_ptr<WindowPeer> CreateWindowPeer(const WindowParams& params,
                                               WindowEvents& events) override {
    return real_.CreateWindowPeer(params, events);
  }
  void SetMainWindow(WindowPeer* window) override { real_.SetMainWindow(window); }
  void MinimizeApplication() override { real_.MinimizeApplication(); }
  void PostQuit() override {
    ++quit_requests_;
    real_.PostQuit();
  }
  LoopTurn RunTurn() override { return real_.RunTurn(); }
  void ShowMessageBox(const MessageBoxRequest& request) override { real_.ShowMessageBox(request); }
  void Beep() override {
    ++beeps_;
    real_.Beep();
  }
  StartShow StartShowCommand() const override { return real_.StartShowCommand(); }
  std::string DecimalSeparator() const override { return real_.DecimalSeparator(); }

  int beeps() const { return beeps_; }
  int quit_requests() const { return quit_requests_; }

 private:
  Win32Backend& real_;
  int beeps_ = 0;
  int quit_requests_ = 0;
};
