#pragma once
// What the Qt back end tells assistive technology (screen readers, through
// AT-SPI on Linux) beyond what Qt's widgets say of themselves: a spin edit
// is a spin button with its value and range, and a window is a dialog (a
// tool window) or a frame (any other), named by its caption. Edit boxes and
// buttons carry their names as accessible names; a label names the control
// it labels as its buddy.
//
// The interfaces are registered with Qt for the widget as it is made, so
// that they answer before the ones Qt's widgets would make (to those a spin
// edit is a QLineEdit and a window a plain QWidget).

class QtSpinEdit;
class QtWindow;

void RegisterAccessibleSpinEdit(QtSpinEdit& field);
void RegisterAccessibleWindow(QtWindow& window);
