/*
 * Translates virtual keys, modifier state and focus receivers into the neutral values the core
 * works with, keeping no state of its own.
 */
#include "toolkit/win32/win32_input.h"

namespace {

// The high bit of the SHORT marks a held key, which makes the value negative; the low toggle bit
// does not matter.
bool IsDown(int virtual_key) { return GetKeyState(virtual_key) < 0; }

// Bit 29 of the key data: Alt was held (the context code).
constexpr LPARAM kAltHeld = LPARAM{1} << 29;

}  // namespace

Key NeutralKey(WPARAM virtual_key) {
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

Modifiers NeutralModifiers(LPARAM key_data) {
  return {.shift = IsDown(VK_SHIFT),
          .ctrl = IsDown(VK_CONTROL),
          .alt = IsDown(VK_MENU) || (key_data & kAltHeld) != 0};
}

bool FocusGoesToOtherWindow(HWND control, HWND receiver) {
  // Two controls under the same root window count as one window, however deeply they are nested.
  return receiver == nullptr || GetAncestor(receiver, GA_ROOT) != GetAncestor(control, GA_ROOT);
}
