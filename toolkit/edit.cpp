/*
 * Implements an edit box that keeps no copy of its text: reading, writing and selecting go
 * straight to the native peer, which must exist by then.
 */
#include "toolkit/edit.h"

#include "toolkit/layout.h"

TEdit::TEdit(TForm& owner, const LayoutReader& layout) : TEdit(owner, ControlKind::kEdit, layout) {
  Params().text = layout.Text("Text", "");
}

// Leaves Text unread, for subclasses that pass their own kind.
TEdit::TEdit(TForm& owner, ControlKind kind, const LayoutReader& layout)
    : TControl(owner, kind, layout) {}

std::string TEdit::Text() const { return Peer().Text(); }

void TEdit::SetText(const std::string& text) { Peer().SetText(text); }

void TEdit::SelectAll() { Peer().SelectAll(); }

void TEdit::OnFocusEntered(FocusCause cause) {
  if (SelectsAllOnFocus(cause)) SelectAll();
}
