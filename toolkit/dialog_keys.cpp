/*
 * Decides what a dialog key does and where the focus goes next, as pure functions without state.
 * DialogKeyAction only names the action, and NextTabStop works on positions in a list of flags, so
 * both can be tested without a window.
 */
#include "toolkit/dialog_keys.h"

DialogAction DialogKeyAction(Key key, Modifiers modifiers, DialogRole focused) {
  bool is_edit = focused == DialogRole::kEdit;
  bool is_button = focused == DialogRole::kButton;
  switch (key) {
    case Key::kTab:
      if (modifiers.ctrl || modifiers.alt) return DialogAction::kNone;
      return modifiers.shift ? DialogAction::kFocusPrevious : DialogAction::kFocusNext;
    case Key::kEnter:
      if (!modifiers.None()) return DialogAction::kNone;
      // A count field matches neither role, so Enter and Esc yield kNone for it.
      if (is_edit) return DialogAction::kClickDefault;
      return is_button ? DialogAction::kClickFocused : DialogAction::kNone;
    case Key::kEscape:
      if (!modifiers.None()) return DialogAction::kNone;
      return is_edit || is_button ? DialogAction::kClickCancel : DialogAction::kNone;
    case Key::kSpace:
      if (modifiers.ctrl || modifiers.alt) return DialogAction::kNone;
      return is_button ? DialogAction::kClickFocused : DialogAction::kNone;
    default:
      return DialogAction::kNone;
  }
}

int NextTabStop(const std::vector<bool>& can_focus, int current, bool forward) {
  int count = static_cast<int>(can_focus.size());
  if (count == 0) return -1;
  // Adding count - 1 steps back by one modulo count without going negative: with 8 stops, from 0,
  // (0 + 7) % 8 = 7.
  int step = forward ? 1 : count - 1;
  // With nothing focused, going forward starts at the first stop and going
  // back at the last.
  int position = current >= 0 ? current : (forward ? count - 1 : 0);
  // The last of count tries lands on the start itself, so a sole stop finds itself again.
  for (int tried = 0; tried < count; ++tried) {
    position = (position + step) % count;
    if (can_focus[position]) return position;
  }
  return -1;
}

bool SelectsAllOnFocus(FocusCause cause) {
  return cause != FocusCause::kMouse && cause != FocusCause::kWindowActivation;
}
