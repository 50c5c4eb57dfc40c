#pragma once
// TStaticText: a label. It never takes the focus.

#include "toolkit/control.h"

class TStaticText : public TControl {
 public:
  /// Reads Caption besides the common properties.
  TStaticText(TForm& owner, const LayoutReader& layout);

  DialogRole Role() const override { return DialogRole::kOther; }

 protected:
  bool TakesFocus() const override { return false; }
};
