#pragma once
// TSpinEdit: a whole-number field with up and down step buttons, following
// the count rules of toolkit/spin_edit_rules.h: typed characters filtered,
// the value read by the whole-number rule with MinValue as default, steps
// pulled into MinValue..MaxValue, an out-of-range value replaced by the
// nearer bound when the focus moves to another control of the window, and
// one OnChange per real change of the text (none at creation).

#include <cstdint>
#include <functional>
#include <string>

#include "toolkit/edit.h"

class TSpinEdit : public TEdit {
 public:
  /// Reads MinValue, MaxValue, Value, Increment and OnChange's handler
  /// name besides TEdit's properties; the initial text is Value in decimal.
  TSpinEdit(TForm& owner, const LayoutReader& layout);

  /// The text read by the whole-number rule; MinValue when it is no whole
  /// number. A number out of range is returned as it is.
  int32_t Value() const;
  int32_t MinValue() const { return min_value_; }
  int32_t MaxValue() const { return max_value_; }
  /// Sets the text; runs OnChange when the text differs from the one shown.
  void SetText(const std::string& text);

  /// Runs after every real change of the text.
  std::function<void()> OnChange;

  DialogRole Role() const override { return DialogRole::kCountField; }

 protected:
  bool OnKeyDown(Key key, Modifiers modifiers) override;
  bool OnCharTyped(std::string_view character) override;
  void OnTextChanged() override;
  void OnStepButtonPressed() override;
  void OnStep(int delta) override;
  void OnFocusLeft(bool to_other_window) override;

 private:
  void StepBy(int direction);
  /// Compares the peer's text with the one last seen; a difference is a change.
  void NoteText();

  int32_t min_value_ = 0;
  int32_t max_value_ = 0;
  int32_t increment_ = 1;
  std::string shown_text_;
};
