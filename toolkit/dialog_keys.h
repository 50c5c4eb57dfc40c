#pragma once
// The dialog keys of a form: which key moves the focus or clicks which
// button, given what kind of control has the focus. Plain rules; TForm
// carries them out.

#include <vector>

#include "toolkit/backend.h"

/// What a control counts as for the dialog keys.
enum class DialogRole {
  kEdit,        // edit box
  kCountField,  // spin edit: keeps Enter and Esc to itself
  kButton,      // push button
  kOther,       // no focus, or a control without dialog keys
};

enum class DialogAction {
  kNone,           // not a dialog key here: the control gets the key
  kFocusNext,      // Tab
  kFocusPrevious,  // Shift+Tab
  kClickDefault,   // Enter in an edit box
  kClickCancel,    // Esc in an edit box or on a button
  kClickFocused,   // Enter or Space on a button
};

/// The action for a key pressed while a control of `focused` role has the
/// focus. Enter and Esc count only with neither Shift, Ctrl nor Alt; Tab
/// with Shift alone goes back; Space without Ctrl or Alt.
DialogAction DialogKeyAction(Key key, Modifiers modifiers, DialogRole focused);

/// The position in tab order that the focus moves to from `current` (-1
/// when no control has it): the next (or previous) one that can take the
/// focus, wrapping around the ends; -1 when none can.
int NextTabStop(const std::vector<bool>& can_focus, int current, bool forward);

/// Whether a control that receives the focus this way selects its whole
/// text: any way but a mouse click into it, or the return of the focus
/// when its window is activated again.
bool SelectsAllOnFocus(FocusCause cause);
