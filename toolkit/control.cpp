/*
 * Connects a form's control with its native peer in both directions. Events from the back end
 * enter through the public methods, run inside the application's Guard and end in virtual hooks
 * that subclasses override. Commands go the other way, to the peer, which exists only after
 * CreatePeer; the enabled flag is kept here and so is valid before that.
 */
#include "toolkit/control.h"

#include "toolkit/application.h"
#include "toolkit/form.h"
#include "toolkit/layout.h"

TControl::TControl(TForm& owner, ControlKind kind, const LayoutReader& layout) : owner_(owner) {
  params_.kind = kind;
  params_.name = layout.Object().name;
  params_.bounds = {layout.Integer("Left", 0), layout.Integer("Top", 0), layout.Integer("Width", 0),
                    layout.Integer("Height", 0)};
  params_.accessible_name = layout.Text("AccessibleName", "");
  tab_order_ = layout.Integer("TabOrder", 0);
  enabled_ = layout.Boolean("Enabled", true);
}

TControl::~TControl() = default;

void TControl::CreatePeer(WindowPeer& window) {
  // The peer is made from params_ as it stands now, so subclass constructors must have completed
  // it; later changes to it are not sent from here.
  peer_ = window.CreateControl(params_, *this);
  // The enabled state is not written to params_, so a disabled control has to tell its new peer.
  if (!enabled_) peer_->SetEnabled(false);
}

ControlPeer& TControl::Peer() const { return *peer_; }

void TControl::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  // Without a peer only the flag changes, and CreatePeer passes it on.
  if (peer_) peer_->SetEnabled(enabled);
}

bool TControl::Focused() const { return owner_.ActiveControl() == this; }

void TControl::SetFocus() {
  if (CanFocus() && peer_) peer_->SetFocus();
}

bool TControl::OnKeyDown(Key key, Modifiers modifiers) {
  return owner_.DialogKey(*this, key, modifiers);
}

// The boundary: whatever a hook raises is shown, and the back end sees a
// plain result. A key whose handling failed counts as handled.

bool TControl::KeyDown(Key key, Modifiers modifiers) {
  // Stays true if the hook raises before the assignment.
  bool handled = true;
  owner_.Application().Guard([&] { handled = OnKeyDown(key, modifiers); });
  return handled;
}

bool TControl::CharTyped(std::string_view character) {
  // The opposite preset to KeyDown: a character whose hook raises is reported as not accepted.
  bool accepted = false;
  owner_.Application().Guard([&] { accepted = OnCharTyped(character); });
  return accepted;
}

void TControl::TextChanged() {
  owner_.Application().Guard([&] { OnTextChanged(); });
}

void TControl::StepButtonPressed() {
  owner_.Application().Guard([&] { OnStepButtonPressed(); });
}

void TControl::Step(int delta) {
  owner_.Application().Guard([&] { OnStep(delta); });
}

void TControl::FocusEntered(FocusCause cause) {
  owner_.Application().Guard([&] {
    // Both steps share one Guard, so an error raised by the form's bookkeeping skips the hook.
    owner_.ControlFocused(*this);
    OnFocusEntered(cause);
  });
}

void TControl::FocusLeft(bool to_other_window) {
  owner_.Application().Guard([&] {
    owner_.ControlUnfocused(*this);
    OnFocusLeft(to_other_window);
  });
}

void TControl::Clicked() {
  owner_.Application().Guard([&] { OnClicked(); });
}
