#pragma once
// TStaticText: a label. It never takes the focus. Its FocusControl names
// the control it labels: assistive technology names that control by the
// label's caption. (The caption holds no accelerator, so the label moves
// no focus.)

#include <string>

#include "toolkit/control.h"

class TStaticText : public TControl {
 public:
  /// Reads Caption besides the common properties.
  TStaticText(TForm& owner, const LayoutReader& layout);

  DialogRole Role() const override { return DialogRole::kOther; }
  /// The name of the control the label labels; empty when none.
  const std::string& FocusControl() const { return focus_control_; }

 protected:
  bool TakesFocus() const override { return false; }

 private:
  std::string focus_control_;
};
