#pragma once
// TControl: the portable half of a control on a form. It receives the back
// end's neutral events, applies the dialog keys of its form and its own
// rules, and commands its native peer. Event entry points never throw: an
// error raised on the way goes to the application's error box.

#include <memory>
#include <string>
#include <string_view>

#include "toolkit/backend.h"
#include "toolkit/dialog_keys.h"

class TForm;
class LayoutReader;

class TControl : public ControlEvents {
 public:
  TControl(const TControl&) = delete;
  TControl& operator=(const TControl&) = delete;
  ~TControl() override;

  const std::string& Name() const { return params_.name; }
  TForm& Owner() const { return owner_; }
  int TabOrder() const { return tab_order_; }

  bool Enabled() const { return enabled_; }
  /// Setting the state the control already has changes nothing.
  void SetEnabled(bool enabled);
  /// Whether the control can take the focus now: a kind that takes it, enabled.
  bool CanFocus() const { return TakesFocus() && enabled_; }
  /// Whether the control has the keyboard focus.
  bool Focused() const;
  /// Gives the control the focus (no effect when it cannot take it).
  void SetFocus();

  /// What the form's dialog keys take the control for.
  virtual DialogRole Role() const = 0;

  // ControlEvents: the boundary from the back end. Each runs the matching
  // protected hook below and catches whatever it raises; the focus events
  // first tell the form where the focus is.
  bool KeyDown(Key key, Modifiers modifiers) final;
  bool CharTyped(std::string_view character) final;
  void TextChanged() final;
  void StepButtonPressed() final;
  void Step(int delta) final;
  void FocusEntered(FocusCause cause) final;
  void FocusLeft(bool to_other_window) final;
  void Clicked() final;

 protected:
  /// Reads the properties common to every control (Left, Top, Width,
  /// Height, TabOrder, Enabled, AccessibleName) from the layout.
  TControl(TForm& owner, ControlKind kind, const LayoutReader& layout);

  /// The parameters the native control is made from; a subclass completes it in
  /// its constructor.
  ControlParams& Params() { return params_; }
  ControlPeer& Peer() const;
  virtual bool TakesFocus() const { return true; }

  // Hooks; the defaults do nothing but what is said.
  /// Default: the form's dialog keys.
  virtual bool OnKeyDown(Key key, Modifiers modifiers);
  /// Default: every character is accepted.
  virtual bool OnCharTyped(std::string_view) { return true; }
  virtual void OnTextChanged() {}
  virtual void OnStepButtonPressed() {}
  virtual void OnStep(int) {}
  virtual void OnFocusEntered(FocusCause) {}
  virtual void OnFocusLeft(bool) {}
  virtual void OnClicked() {}

 private:
  friend class TForm;
  /// Makes the native control; called once by the form after construction.
  void CreatePeer(WindowPeer& window);

  TForm& owner_;
  ControlParams params_;
  int tab_order_ = 0;
  bool enabled_ = true;
  std::unique_ptr<ControlPeer> peer_;
};
