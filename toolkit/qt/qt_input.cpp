/*
 * Translates Qt's key, modifier, focus and window-state values into the toolkit's neutral ones,
 * through functions that keep no state.
 */
#include "toolkit/qt/qt_input.h"

Key NeutralKey(const QKeyEvent& event) {
  switch (event.key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:  // Shift+Tab arrives as Backtab
      return Key::kTab;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return Key::kEnter;
    case Qt::Key_Escape:
      return Key::kEscape;
    case Qt::Key_Space:
      return Key::kSpace;
    case Qt::Key_Up:
      return Key::kUp;
    case Qt::Key_Down:
      return Key::kDown;
    default:
      return Key::kOther;
  }
}

Modifiers NeutralModifiers(const QKeyEvent& event) {
  Qt::KeyboardModifiers held = event.modifiers();
  // NeutralKey folds Backtab into kTab, so the direction survives only in shift; it is set even
  // when the event carries no Shift flag.
  return {.shift = held.testFlag(Qt::ShiftModifier) || event.key() == Qt::Key_Backtab,
          .ctrl = held.testFlag(Qt::ControlModifier),
          .alt = held.testFlag(Qt::AltModifier)};
}

FocusCause NeutralFocusCause(Qt::FocusReason reason) {
  switch (reason) {
    case Qt::MouseFocusReason:
      return FocusCause::kMouse;
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::ShortcutFocusReason:
      return FocusCause::kKeyboard;
    case Qt::ActiveWindowFocusReason:
    case Qt::PopupFocusReason:
      return FocusCause::kWindowActivation;
    default:
      return FocusCause::kProgram;
  }
}

bool FocusGoesToOtherWindow(Qt::FocusReason reason) {
  return reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
}

// Only the minimised bit counts: Maximized to Maximized|Minimized is a request, Minimized to
// Minimized|Maximized is not. With the arguments swapped it detects a restore, as
// QtWindow::changeEvent uses it.
bool IsMinimizeRequest(Qt::WindowStates before, Qt::WindowStates after) {
  return !before.testFlag(Qt::WindowMinimized) && after.testFlag(Qt::WindowMinimized);
}
