/*
 * Turns a layout text into a live window, then routes that window's focus, dialog keys and close
 * requests. Load first builds the controls in memory, matching them to the fields and handlers the
 * subclass declares, and creates the native peers only after that; labels are linked last because
 * linking needs both peers. From then on controls_ owns the controls, while tab_order_,
 * active_control_ and the two button pointers merely point into it. Events from the back end run
 * inside the application's Guard.
 */
#include "toolkit/form.h"

#include <algorithm>
#include <string_view>

#include "base/ascii_case.h"
#include "toolkit/application.h"
#include "toolkit/bit_btn.h"
#include "toolkit/caption_fit.h"
#include "toolkit/edit.h"
#include "toolkit/errors.h"
#include "toolkit/layout.h"
#include "toolkit/resource_data.h"
#include "toolkit/spin_edit.h"
#include "toolkit/static_text.h"

namespace {

template <class T>
std::function<void(TControl&)> FieldSetter(const std::string& name, T*& field) {
  // The setter keeps a reference to the subclass's field, so the form must outlive it; the name is
  // copied because the error text needs it later.
  return [name, &field](TControl& control) {
    // A control of another class makes the cast give null, so the field is already null when the
    // error is thrown.
    field = dynamic_cast<T*>(&control);
    if (!field) throw ELayoutError("control " + name + " is of another class than its field");
  };
}

std::function<void()> FindHandler(const std::map<std::string, std::function<void()>>& handlers,
                                  const LayoutReader& layout, std::string_view event) {
  // An event the layout does not mention gives an empty function, which callers must test before
  // calling.
  std::string name = layout.Word(event, "");
  if (name.empty()) return nullptr;
  auto it = handlers.find(name);
  if (it == handlers.end()) {
    // A non-empty name can only come from the property itself, as the default is "", so Find has
    // an entry whose line the error can give. Fail has to throw here: the return below
    // dereferences the iterator.
    layout.Fail("no handler " + name + " for " + std::string(event),
                layout.Object().Find(event)->line);
  }
  return it->second;
}

// A property that Load reads must also be listed here, or RequireOnly refuses the layout that uses
// it.
const std::vector<std::string_view> kFormProperties{
    "Caption",     "Left",         "Top",         "Width",       "Height",
    "ClientWidth", "ClientHeight", "BorderStyle", "BorderIcons", "Color",
    "Font.Name",   "Font.Height",  "Font.Color",  "Visible",     "OnCreate"};

std::vector<std::string_view> ControlProperties(std::initializer_list<std::string_view> own) {
  // The views point at string literals, which outlive the returned list.
  std::vector<std::string_view> known{"Left",     "Top",     "Width",         "Height",
                                      "TabOrder", "Enabled", "AccessibleName"};
  known.insert(known.end(), own);
  return known;
}

}  // namespace

void FormBindings::Field(const std::string& name, TEdit*& field) {
  // Declaring a name twice keeps the later field only; the earlier one is never filled.
  fields_[name] = FieldSetter(name, field);
}
void FormBindings::Field(const std::string& name, TSpinEdit*& field) {
  fields_[name] = FieldSetter(name, field);
}
void FormBindings::Field(const std::string& name, TStaticText*& field) {
  fields_[name] = FieldSetter(name, field);
}
void FormBindings::Field(const std::string& name, TBitBtn*& field) {
  fields_[name] = FieldSetter(name, field);
}
void FormBindings::Handler(const std::string& name, std::function<void()> handler) {
  handlers_[name] = std::move(handler);
}

TForm::TForm(TApplication& application, std::string class_name)
    : application_(application), class_name_(std::move(class_name)) {}

TForm::~TForm() {
  // Controls go before the window that holds them.
  controls_.clear();
  peer_.reset();
}

// Valid only once Load has created the window, so a control's constructor must not call it.
WindowPeer& TForm::Peer() const { return *peer_; }

std::string_view TForm::LayoutText() const { return ResourceData(AsciiUpperCase(class_name_)); }

// Meant to run once per form: the control list and the tab order are appended to, never cleared
// first.
bool TForm::Load() {
  std::string resource = AsciiUpperCase(class_name_);
  LayoutObject root = ParseLayout(LayoutText(), resource);
  LayoutReader layout(root, resource);
  if (root.class_name != class_name_) layout.Fail("the layout is of class " + root.class_name);
  layout.RequireOnly(kFormProperties);
  name_ = root.name;

  WindowParams params;
  params.name = root.name;
  params.caption = layout.Text("Caption", "");
  params.left = layout.Integer("Left", 0);
  params.top = layout.Integer("Top", 0);
  // Either client property switches both sizes: with ClientWidth = 200 alone, the height is read
  // from ClientHeight and comes out as 0.
  params.size_is_client = root.Find("ClientWidth") || root.Find("ClientHeight");
  if (params.size_is_client && (root.Find("Width") || root.Find("Height"))) {
    layout.Fail("give Width and Height or ClientWidth and ClientHeight, not both");
  }
  params.width = layout.Integer(params.size_is_client ? "ClientWidth" : "Width", 0);
  params.height = layout.Integer(params.size_is_client ? "ClientHeight" : "Height", 0);
  std::string border = layout.Word("BorderStyle", "bsSizeable");
  if (border != "bsSizeable" && border != "bsToolWindow")
    layout.Fail("unknown BorderStyle " + border);
  params.border = border == "bsToolWindow" ? BorderStyle::kToolWindow : BorderStyle::kSizeable;
  layout.List("BorderIcons");  // a tool window shows its close box only; a sizeable one all three
  // No colour is passed on in the params, so any value but the default is refused rather than
  // silently ignored.
  if (layout.Word("Color", "clBtnFace") != "clBtnFace") layout.Fail("Color must be clBtnFace");
  if (layout.Word("Font.Color", "clWindowText") != "clWindowText") {
    layout.Fail("Font.Color must be clWindowText");
  }
  params.font_name = layout.Text("Font.Name", params.font_name);
  // The sign is dropped: -11 and 11 both give 11 pixels. The default is the preset size negated,
  // so an absent property leaves it as it was.
  int font_height = layout.Integer("Font.Height", -params.font_pixel_height);
  params.font_pixel_height = font_height < 0 ? -font_height : font_height;

  FormBindings bindings;
  // Must come before the controls are loaded, since they look up their fields and handlers here.
  // The virtual call reaches the subclass because Load runs after construction.
  DeclareBindings(bindings);
  on_create_ = FindHandler(bindings.handlers_, layout, "OnCreate");

  for (const LayoutObject& child : root.children) LoadControl(child, bindings, resource);
  // LoadControl erases each field it fills, so whatever is left has no control. The first one in
  // name order is reported.
  for (const auto& [field, setter] : bindings.fields_) {
    layout.Fail(class_name_ + " has no control " + field);
  }
  // Needs all controls loaded, as each caption is measured against the others. The client width is
  // known only if the layout gives it; otherwise 0 is passed.
  GiveCaptionsRoom(params.size_is_client ? params.width : 0);

  peer_ = application_.GetBackend().CreateWindowPeer(params, *this);
  for (const auto& control : controls_) control->CreatePeer(*peer_);
  LinkLabels(layout);

  for (const auto& control : controls_) tab_order_.push_back(control.get());
  // Stable, so controls with equal TabOrder keep their layout order. With B (1) listed before A
  // (0), the result starts A, B.
  std::stable_sort(tab_order_.begin(), tab_order_.end(),
                   [](TControl* a, TControl* b) { return a->TabOrder() < b->TabOrder(); });
  return layout.Boolean("Visible", false);
}

void TForm::LoadControl(const LayoutObject& object, FormBindings& bindings,
                        const std::string& resource) {
  LayoutReader layout(object, resource);
  if (object.keyword != "control") layout.Fail("expected a control");
  std::unique_ptr<TControl> control;
  if (object.class_name == "TEdit") {
    layout.RequireOnly(ControlProperties({"Text"}));
    control = std::make_unique<TEdit>(*this, layout);
  } else if (object.class_name == "TSpinEdit") {
    layout.RequireOnly(
        ControlProperties({"MinValue", "MaxValue", "Value", "Increment", "OnChange"}));
    auto spin = std::make_unique<TSpinEdit>(*this, layout);
    // Attached after the constructor has run, so setting up the initial value cannot reach the
    // handler.
    spin->OnChange = FindHandler(bindings.handlers_, layout, "OnChange");
    control = std::move(spin);
  } else if (object.class_name == "TStaticText") {
    layout.RequireOnly(ControlProperties({"Caption", "FocusControl"}));
    control = std::make_unique<TStaticText>(*this, layout);
  } else if (object.class_name == "TBitBtn") {
    layout.RequireOnly(
        ControlProperties({"Kind", "Caption", "Glyph", "Default", "Cancel", "OnClick"}));
    auto button = std::make_unique<TBitBtn>(*this, layout);
    button->OnClick = FindHandler(bindings.handlers_, layout, "OnClick");
    // If several buttons are marked as default, the last one in the layout wins; the same goes for
    // cancel.
    if (button->IsDefault()) default_button_ = button.get();
    if (button->IsCancel()) cancel_button_ = button.get();
    control = std::move(button);
  } else {
    layout.Fail("unknown control class " + object.class_name);
  }
  if (!object.children.empty()) layout.Fail("a control holds no controls", object.children[0].line);
  // Fields and FocusControl find controls by name, so names must be unique within the form. The
  // comparison is case-sensitive.
  for (const auto& other : controls_) {
    if (other->Name() == object.name) layout.Fail(object.name + " given twice");
  }

  // A control without a declared field is accepted and simply owned by the form.
  auto field = bindings.fields_.find(object.name);
  if (field != bindings.fields_.end()) {
    field->second(*control);
    bindings.fields_.erase(field);
  }
  // Moving the pointer leaves the control itself in place, so the field and button pointers taken
  // above stay valid.
  controls_.push_back(std::move(control));
}

void TForm::LinkLabels(const LayoutReader& layout) {
  for (const auto& control : controls_) {
    auto* label = dynamic_cast<TStaticText*>(control.get());
    if (!label || label->FocusControl().empty()) continue;
    auto named = std::find_if(controls_.begin(), controls_.end(), [&](const auto& other) {
      return other->Name() == label->FocusControl();
    });
    // A label naming itself is refused like an unknown name. The reader is the form's, so the
    // error gives the form's line and the text has to name the label.
    if (named == controls_.end() || named->get() == label) {
      layout.Fail(label->Name() + ": no control " + label->FocusControl() + " to label");
    }
    control->Peer().Labels((*named)->Peer());
  }
}

void TForm::GiveCaptionsRoom(int client_width) {
  for (const auto& control : controls_) {
    ControlParams& params = control->params_;
    if (params.kind != ControlKind::kStaticText) continue;
    std::vector<Rect> others;
    for (const auto& other : controls_) {
      // Other static texts count as obstacles too; only the caption's own control is left out.
      if (other != control) others.push_back(other->params_.bounds);
    }
    params.room_width = CaptionRoom(params.bounds, others, client_width);
  }
}

void TForm::RunCreateHandler() {
  // Empty when the layout names no OnCreate, and calling an empty function would throw.
  if (on_create_) application_.Guard(on_create_);
}

void TForm::Show() { peer_->Show(); }
void TForm::Hide() { peer_->Hide(); }
// Answers false before the window exists, whereas Show and Hide need it to be there.
bool TForm::Visible() const { return peer_ && peer_->IsVisible(); }
void TForm::Close() { application_.CloseForm(*this); }

void TForm::CloseRequested() {
  application_.Guard([this] { Close(); });
}

void TForm::Activated() {
  application_.Guard([this] {
    if (activated_once_) return;
    // Set before the focus moves, so that an activation arriving during the move does nothing. A
    // control focused earlier, say by OnCreate, keeps the focus.
    activated_once_ = true;
    if (!active_control_) FocusFirstControl();
  });
}

void TForm::MinimizeRequested() {
  application_.Guard([this] { application_.MinimizeForm(*this); });
}

void TForm::FocusFirstControl() {
  for (TControl* control : tab_order_) {
    if (control->CanFocus()) {
      control->SetFocus();
      return;
    }
  }
}

void TForm::ControlFocused(TControl& control) {
  active_control_ = &control;
  // The cast gives null for anything but a button, which hands the look back to the default
  // button.
  MoveDefaultLook(dynamic_cast<TBitBtn*>(&control));
}

void TForm::MoveDefaultLook(TBitBtn* focused_button) {
  // Null when no button has the focus and the window has no default button; every button then
  // loses the look.
  TBitBtn* shown = focused_button ? focused_button : default_button_;
  for (const auto& control : controls_) {
    if (auto* button = dynamic_cast<TBitBtn*>(control.get()))
      button->SetDefaultLook(button == shown);
  }
}

void TForm::ControlUnfocused(TControl& control) {
  // Clears the pointer only if it still names this control, so a late loss report cannot wipe out
  // a newer focus. The default look is left alone, so it stays while the window is inactive.
  if (active_control_ == &control) active_control_ = nullptr;
}

void TForm::ClickButton(TBitBtn* button) {
  // A window may have no default or cancel button; the key then does nothing but still counts as
  // handled.
  if (button) button->Click();
}

bool TForm::DialogKey(TControl& from, Key key, Modifiers modifiers) {
  switch (DialogKeyAction(key, modifiers, from.Role())) {
    case DialogAction::kNone:
      return false;
    case DialogAction::kFocusNext:
    case DialogAction::kFocusPrevious: {
      std::vector<bool> can_focus;
      int current = -1;
      for (TControl* control : tab_order_) {
        // The size before the push is this control's index: 0 for the first, 1 for the second.
        if (control == &from) current = static_cast<int>(can_focus.size());
        can_focus.push_back(control->CanFocus());
      }
      // Both directions share this branch, so the action is worked out again to tell them apart.
      // In the order A, B, C with B disabled, Tab from A (0) gives 2.
      int next =
          NextTabStop(can_focus, current,
                      DialogKeyAction(key, modifiers, from.Role()) == DialogAction::kFocusNext);
      // A negative result means there is nowhere to go. If the only stop is the control itself, it
      // is not focused again.
      if (next >= 0 && tab_order_[next] != &from) tab_order_[next]->SetFocus();
      return true;
    }
    case DialogAction::kClickDefault:
      ClickButton(default_button_);
      return true;
    case DialogAction::kClickCancel:
      ClickButton(cancel_button_);
      return true;
    case DialogAction::kClickFocused:
      ClickButton(dynamic_cast<TBitBtn*>(&from));
      return true;
  }
  return false;
}
