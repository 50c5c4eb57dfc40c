#pragma once
// TBitBtn: a push button with a glyph left of its caption. Kind bkOK gives
// the caption "OK" and the glyph BBOK, kind bkCancel "Cancel" and BBCANCEL;
// Default marks the window's default button (Enter), Cancel its cancel
// button (Esc).

#include <functional>

#include "toolkit/control.h"

class TBitBtn : public TControl {
 public:
  /// Reads Kind, Caption, Glyph, Default, Cancel and OnClick's handler name
  /// besides the common properties.
  TBitBtn(TForm& owner, const LayoutReader& layout);

  bool IsDefault() const { return default_; }
  bool IsCancel() const { return cancel_; }
  /// Whether the button is drawn as the one Enter presses; the form moves
  /// this look (TForm). Setting the look it has changes nothing.
  bool HasDefaultLook() const { return default_look_; }
  void SetDefaultLook(bool shown);
  /// Runs OnClick as a click by the user would; a disabled button does nothing.
  /// Errors raised by the handler pass to the caller.
  void Click();

  std::function<void()> OnClick;

  DialogRole Role() const override { return DialogRole::kButton; }

 protected:
  void OnClicked() override;

 private:
  bool default_ = false;
  bool cancel_ = false;
  bool default_look_ = false;
};
