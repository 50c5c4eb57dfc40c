/*
 * Turns steps, typed characters and focus moves into texts by the spin edit rules, and reports
 * changes through one place. NoteText compares the field's text with shown_text_ and runs OnChange
 * on a difference. SetText and OnTextChanged both call it, so whichever comes second for the same
 * change finds nothing new.
 */
#include "toolkit/spin_edit.h"

#include "base/whole_number.h"
#include "toolkit/application.h"
#include "toolkit/form.h"
#include "toolkit/layout.h"
#include "toolkit/spin_edit_rules.h"

TSpinEdit::TSpinEdit(TForm& owner, const LayoutReader& layout)
    : TEdit(owner, ControlKind::kSpinEdit, layout) {
  min_value_ = layout.Integer("MinValue", 0);
  max_value_ = layout.Integer("MaxValue", 0);
  increment_ = layout.Integer("Increment", 1);
  // Steps clamp into this range, and std::clamp needs a lower bound no greater than the upper;
  // equal bounds pass.
  if (max_value_ < min_value_) layout.Fail("MaxValue is below MinValue");
  // The field opens with this text; that is no change.
  shown_text_ = WholeNumberText(layout.Integer("Value", min_value_));
  Params().text = shown_text_;
  Params().min_value = min_value_;
  Params().max_value = max_value_;
}

int32_t TSpinEdit::Value() const { return SpinValue(Text(), min_value_); }

void TSpinEdit::SetText(const std::string& text) {
  if (text == Text()) return;
  TEdit::SetText(text);
  NoteText();
}

void TSpinEdit::NoteText() {
  std::string text = Text();
  if (text == shown_text_) return;
  // Stored before OnChange runs, so a handler that sets the text again is compared with the
  // current one.
  shown_text_ = std::move(text);
  if (OnChange) OnChange();
}

void TSpinEdit::StepBy(int direction) {
  // With increment 5, range 0..12 and text "10", up gives 15, pulled to "12"; another step up
  // yields the same text and no OnChange.
  SetText(SpinStepText(Text(), direction * increment_, min_value_, max_value_));
}

bool TSpinEdit::OnKeyDown(Key key, Modifiers modifiers) {
  if (TEdit::OnKeyDown(key, modifiers)) return true;
  if (key == Key::kUp || key == Key::kDown) {
    StepBy(key == Key::kUp ? 1 : -1);
    return true;
  }
  return false;
}

bool TSpinEdit::OnCharTyped(std::string_view character) {
  Backend& backend = Owner().Application().GetBackend();
  if (SpinAcceptsCharacter(character, backend.DecimalSeparator())) return true;
  backend.Beep();
  return false;
}

void TSpinEdit::OnTextChanged() { NoteText(); }

void TSpinEdit::OnStepButtonPressed() {
  if (!Focused()) SetFocus();
}

void TSpinEdit::OnStep(int delta) { StepBy(delta); }

void TSpinEdit::OnFocusLeft(bool to_other_window) {
  if (to_other_window) return;
  if (auto bound = SpinTextOnLeave(Text(), min_value_, max_value_)) SetText(*bound);
}
