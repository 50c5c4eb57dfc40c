#pragma once
// TForm: a window built from its layout resource (the class name in
// capitals, e.g. TFRMNEWUSER). The layout names the window's controls and
// the handlers of its events; a subclass declares the fields and handlers
// those names stand for, and TApplication::CreateForm builds it.
//
// Close rules: closing the main window issues the quit request and leaves it
// on screen; closing any other window hides it.
//
// The default look: a button that has the focus is drawn as the one Enter
// presses (it is); with the focus on any other control of the window, the
// default button is.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/backend.h"

class TApplication;
class TControl;
class TEdit;
class TSpinEdit;
class TStaticText;
class TBitBtn;
struct LayoutObject;
class LayoutReader;

/// The names a form class offers to its layout.
class FormBindings {
 public:
  /// A control field, filled in with the layout's control of that name.
  void Field(const std::string& name, TEdit*& field);
  void Field(const std::string& name, TSpinEdit*& field);
  void Field(const std::string& name, TStaticText*& field);
  void Field(const std::string& name, TBitBtn*& field);
  /// An event handler that layout properties such as OnCreate, OnChange or
  /// OnClick may name.
  void Handler(const std::string& name, std::function<void()> handler);

 private:
  friend class TForm;
  std::map<std::string, std::function<void(TControl&)>> fields_;
  std::map<std::string, std::function<void()>> handlers_;
};

class TForm : public WindowEvents {
 public:
  TForm(const TForm&) = delete;
  TForm& operator=(const TForm&) = delete;
  ~TForm() override;

  TApplication& Application() const { return application_; }
  /// The window reference's name from the layout, e.g. "frmNewUser".
  const std::string& Name() const { return name_; }
  const std::string& ClassName() const { return class_name_; }

  /// Show window: visible, in front, active; not modal, returns at once.
  void Show();
  void Hide();
  bool Visible() const;
  /// Close window: the quit request for the main window, hiding otherwise.
  void Close();

  /// The control that has the keyboard focus; nullptr while the focus is
  /// in another window or on no control. The back end gives the focus back
  /// to the same control when the window is activated again.
  TControl* ActiveControl() const { return active_control_; }

  // WindowEvents: the boundary from the back end; none of them throws.
  void CloseRequested() final;
  void Activated() final;
  void MinimizeRequested() final;

  // Used by the controls.
  /// Carries out the dialog key for `from`; true when the key was one.
  bool DialogKey(TControl& from, Key key, Modifiers modifiers);
  /// Notes that `control` has received the focus.
  void ControlFocused(TControl& control);
  /// Notes that `control` has lost the focus.
  void ControlUnfocused(TControl& control);
  WindowPeer& Peer() const;

 protected:
  /// `class_name` is the window class's own name, e.g. "TfrmNewUser".
  TForm(TApplication& application, std::string class_name);
  /// Declares the fields and handlers the layout may name. Called once,
  /// while the layout is read.
  virtual void DeclareBindings(FormBindings& bindings) = 0;
  /// The layout text: the resource named after the class in capitals.
  virtual std::string_view LayoutText() const;

 private:
  friend class TApplication;
  /// Window creation step 2: reads the layout resource, makes the native
  /// window and its controls, fills the fields and binds the handlers.
  /// Returns the stored Visible. Throws when the window cannot be built.
  bool Load();
  /// Window creation step 3: runs OnCreate, showing any error it raises.
  void RunCreateHandler();
  void LoadControl(const LayoutObject& object, FormBindings& bindings, const std::string& resource);
  /// Tells each static text how wide its caption may grow (CaptionRoom).
  void GiveCaptionsRoom(int client_width);
  /// Tells each static text with a FocusControl the control it labels.
  void LinkLabels(const LayoutReader& layout);
  void FocusFirstControl();
  void ClickButton(TBitBtn* button);
  /// Gives the default look to `focused_button`, or to the default button
  /// when that is nullptr, and takes it from every other button.
  void MoveDefaultLook(TBitBtn* focused_button);

  TApplication& application_;
  std::string class_name_;
  std::string name_;
  std::unique_ptr<WindowPeer> peer_;
  std::vector<std::unique_ptr<TControl>> controls_;  // in layout order
  std::vector<TControl*> tab_order_;
  TControl* active_control_ = nullptr;
  TBitBtn* default_button_ = nullptr;
  TBitBtn* cancel_button_ = nullptr;
  std::function<void()> on_create_;
  bool activated_once_ = false;
};
