#pragma once
// Native Qt input in the toolkit's neutral terms.

#include <QFocusEvent>
#include <QKeyEvent>

#include "toolkit/backend.h"

Key NeutralKey(const QKeyEvent& event);
Modifiers NeutralModifiers(const QKeyEvent& event);
FocusCause NeutralFocusCause(Qt::FocusReason reason);
/// Whether focus that leaves with this reason goes to another window.
bool FocusGoesToOtherWindow(Qt::FocusReason reason);
/// Whether a change of a window's state that the core did not command is
/// the user minimising it.
bool IsMinimizeRequest(Qt::WindowStates before, Qt::WindowStates after);
