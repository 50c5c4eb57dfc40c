#pragma once
// Native Win32 input in the toolkit's neutral terms.

#include <windows.h>

#include "toolkit/backend.h"

/// The key of a WM_KEYDOWN or WM_SYSKEYDOWN.
Key NeutralKey(WPARAM virtual_key);
/// The modifiers held for a key message with this key data (its lParam),
/// as the calling thread's keyboard state has them.
Modifiers NeutralModifiers(LPARAM key_data);
/// Whether focus that leaves `control` for `receiver` (the wParam of its
/// WM_KILLFOCUS, nullptr for none) goes to another window.
bool FocusGoesToOtherWindow(HWND control, HWND receiver);
