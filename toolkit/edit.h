#pragma once
// TEdit: a one-line edit box. It accepts any text, sets no length limit, and
// selects its whole text when it receives the focus other than by a mouse
// click into it.

#include <string>

#include "toolkit/control.h"

class TEdit : public TControl {
 public:
  /// Reads Text from the layout besides the common properties.
  TEdit(TForm& owner, const LayoutReader& layout);

  /// The whole current text, character for character, enabled or not.
  std::string Text() const;
  void SetText(const std::string& text);
  void SelectAll();

  DialogRole Role() const override { return DialogRole::kEdit; }

 protected:
  TEdit(TForm& owner, ControlKind kind, const LayoutReader& layout);
  void OnFocusEntered(FocusCause cause) override;
};
