#pragma once
// A back end without any window for tests: records what the core commands
// (windows, controls, message boxes, beeps, quit requests) and lets a test
// play the user (typing, keys, clicks, focus moves) through the same
// neutral events a real back end reports.

#include <deque>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "toolkit/backend.h"

class FakeWindowPeer;

class FakeControlPeer : public ControlPeer {
 public:
  FakeControlPeer(FakeWindowPeer& window, const ControlParams& params, ControlEvents& events)
      : window_(window), params_(params), events_(events), text_(params.text) {}
  ~FakeControlPeer() override;

  std::string Text() const override { return text_; }
  void SetText(const std::string& text) override {
    text_ = text;
    selected_ = false;
    events_.TextChanged();
  }
  void SetEnabled(bool enabled) override { enabled_ = enabled; }
  void SetFocus() override;
  void SelectAll() override { selected_ = true; }
  void ShowDefaultLook(bool shown) override { default_look_ = shown; }
  void Labels(ControlPeer& control) override {
    labelled_ = static_cast<FakeControlPeer&>(control).params().name;
  }

  const ControlParams& params() const { return params_; }
  /// A button's look as the core last set it; at first as it was made.
  bool default_look() const { return default_look_; }
  /// A label: the name of the control it labels; empty when none.
  const std::string& labelled() const { return labelled_; }
  ControlEvents& events() { return events_; }
  bool enabled() const { return enabled_; }
  bool selected() const { return selected_; }
  bool focused() const;

  // The user at this control.
  /// A key as a real back end reports it: KeyDown, then for a key that
  /// types (Enter, Space, Esc; other keys via Type) CharTyped into an edit.
  void Press(Key key, Modifiers modifiers = {}) {
    if (events_.KeyDown(key, modifiers)) return;
    if (key == Key::kEnter) Type("\r");
    if (key == Key::kSpace) Type(" ");
    if (key == Key::kEscape) Type("\x1b");
  }
  /// Types characters one by one; an accepted printable one replaces the
  /// selection or is appended, Backspace deletes the selection or the last one.
  void Type(const std::string& characters) {
    for (char c : characters) {
      if (!IsEdit()) return;
      if (events_.KeyDown(Key::kOther, {})) continue;
      if (!events_.CharTyped(std::string(1, c))) continue;
      if (c == '\b') {
        if (selected_)
          text_.clear();
        else if (!text_.empty())
          text_.pop_back();
      } else if (static_cast<unsigned char>(c) < 0x20) {
        continue;
      } else {
        if (selected_) text_.clear();
        text_ += c;
      }
      selected_ = false;
      events_.TextChanged();
    }
  }
  /// Pastes a text through the field's own editing commands: not filtered.
  void Paste(const std::string& text) {
    if (selected_) text_.clear();
    text_ += text;
    selected_ = false;
    events_.TextChanged();
  }
  /// A mouse click: press (focus moves here by the mouse), release (a button clicks).
  void Click();
  /// A left click on a step button of a spin edit.
  void ClickStep(int delta) {
    events_.StepButtonPressed();
    events_.Step(delta);
  }
  /// The focus comes here from somewhere else in the window.
  void ReceiveFocus(FocusCause cause);

 private:
  bool IsEdit() const {
    return params_.kind == ControlKind::kEdit || params_.kind == ControlKind::kSpinEdit;
  }
  FakeWindowPeer& window_;
  ControlParams params_;
  ControlEvents& events_;
  std::string text_;
  bool enabled_ = true;
  bool selected_ = false;
  bool default_look_ = params_.is_default;
  std::string labelled_;
};

class FakeWindowPeer : public WindowPeer {
 public:
  FakeWindowPeer(const WindowParams& params, WindowEvents& events, std::vector<std::string>& log,
                 std::vector<FakeWindowPeer*>& registry)
      : params_(params), events_(events), log_(log), registry_(registry) {
    registry_.push_back(this);
  }
  ~FakeWindowPeer() override {
    log_.push_back("destroy " + params_.name);
    std::erase(registry_, this);
  }

  std::unique_ptr<ControlPeer> CreateControl(const ControlParams& params,
                                             ControlEvents& events) override {
    auto peer = std::make_unique<FakeControlPeer>(*this, params, events);
    controls_.push_back(peer.get());
    return peer;
  }
  void Show() override {
    visible_ = true;
    log_.push_back("show " + params_.name);
    events_.Activated();
  }
  void Hide() override {
    visible_ = false;
    log_.push_back("hide " + params_.name);
  }
  bool IsVisible() const override { return visible_; }
  void SetWindowState(WindowState state) override { state_ = state; }
  WindowState GetWindowState() const override { return state_; }

  const WindowParams& params() const { return params_; }
  WindowEvents& events() { return events_; }
  WindowState state() const { return state_; }
  FakeControlPeer& Control(const std::string& name) {
    for (FakeControlPeer* control : controls_) {
      if (control->params().name == name) return *control;
    }
    throw std::runtime_error("no control " + name);
  }
  const std::vector<FakeControlPeer*>& controls() const { return controls_; }
  FakeControlPeer* focus = nullptr;

  void Forget(FakeControlPeer* control) {
    std::erase(controls_, control);
    if (focus == control) focus = nullptr;
  }
  /// The control that has the focus loses it to another window.
  void Deactivate() {
    if (focus) focus->events().FocusLeft(true);
  }
  /// The window becomes active again; its focused control gets the focus back.
  void Reactivate() {
    events_.Activated();
    if (focus) focus->events().FocusEntered(FocusCause::kWindowActivation);
  }

 private:
  WindowParams params_;
  WindowEvents& events_;
  std::vector<std::string>& log_;
  std::vector<FakeWindowPeer*>& registry_;
  std::vector<FakeControlPeer*> controls_;
  bool visible_ = false;
  WindowState state_ = WindowState::kNormal;
};

inline FakeControlPeer::~FakeControlPeer() { window_.Forget(this); }

inline bool FakeControlPeer::focused() const { return window_.focus == this; }

inline void FakeControlPeer::ReceiveFocus(FocusCause cause) {
  if (window_.focus == this) return;
  FakeControlPeer* old = window_.focus;
  window_.focus = this;
  if (cause == FocusCause::kMouse) selected_ = false;  // the click places the caret
  if (old) old->events().FocusLeft(false);
  events_.FocusEntered(cause);
}

inline void FakeControlPeer::SetFocus() { ReceiveFocus(FocusCause::kProgram); }

inline void FakeControlPeer::Click() {
  if (!enabled_) return;
  if (params_.kind != ControlKind::kStaticText) ReceiveFocus(FocusCause::kMouse);
  if (params_.kind == ControlKind::kBitBtn) events_.Clicked();
}

class FakeBackend : public Backend {
 public:
  void SetApplicationTitle(const std::string& title) override { title_ = title.substr(0, 255); }
  std::string ApplicationTitle() const override { return title_; }
  std::unique_ptr<WindowPeer> CreateWindowPeer(const WindowParams& params,
                                               WindowEvents& events) override {
    log.push_back("create " + params.name);
    return std::make_unique<FakeWindowPeer>(params, events, log, windows);
  }
  void SetMainWindow(WindowPeer* window) override {
    main_window = dynamic_cast<FakeWindowPeer*>(window);
  }
  void MinimizeApplication() override { ++minimize_application_calls; }

  void PostQuit() override {
    ++quit_posts;
    queue.push_back(nullptr);
  }
  /// Takes the front of `queue`: nullptr is the quit message, anything else
  /// is run as the handling of a message. An empty queue ends the loop too
  /// (a real loop would wait), noted in `ran_dry`.
  LoopTurn RunTurn() override {
    ++turns;
    if (queue.empty()) {
      ran_dry = true;
      return LoopTurn::kQuit;
    }
    std::function<void()> message = std::move(queue.front());
    queue.pop_front();
    if (!message) return LoopTurn::kQuit;
    message();
    return LoopTurn::kHandled;
  }

  void ShowMessageBox(const MessageBoxRequest& request) override {
    boxes.push_back(request);
    log.push_back("box " + request.caption);
    if (on_box) on_box(request);
  }
  void Beep() override { ++beeps; }
  StartShow StartShowCommand() const override { return start_show; }
  std::string DecimalSeparator() const override { return decimal_separator; }

  FakeWindowPeer& Window(const std::string& name) {
    for (FakeWindowPeer* window : windows) {
      if (window->params().name == name) return *window;
    }
    throw std::runtime_error("no window " + name);
  }

  std::vector<std::string> log;          // create/show/hide/destroy/box, in order
  std::vector<FakeWindowPeer*> windows;  // those not destroyed yet
  FakeWindowPeer* main_window = nullptr;
  std::deque<std::function<void()>> queue;
  std::vector<MessageBoxRequest> boxes;
  std::function<void(const MessageBoxRequest&)> on_box;
  int quit_posts = 0;
  int turns = 0;
  bool ran_dry = false;
  int beeps = 0;
  int minimize_application_calls = 0;
  StartShow start_show = StartShow::kDefault;
  std::string decimal_separator = ".";

 private:
  std::string title_;
};
