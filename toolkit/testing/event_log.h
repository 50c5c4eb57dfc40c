#pragma once
// For tests of a back end's translation: window and control events that
// write each neutral call down, in order, as one line of a shared log
// ("frmTest Activated", "Edit1 FocusEntered mouse", "Edit1 KeyDown Tab
// shift"), and answer KeyDown and CharTyped as the test says.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/backend.h"

using EventLog = std::vector<std::string>;

inline std::string KeyName(Key key) {
  switch (key) {
    case Key::kTab:
      return "Tab";
    case Key::kEnter:
      return "Enter";
    case Key::kEscape:
      return "Esc";
    case Key::kSpace:
      return "Space";
    case Key::kUp:
      return "Up";
    case Key::kDown:
      return "Down";
    case Key::kOther:
      break;
  }
  return "Other";
}

inline std::string FocusCauseName(FocusCause cause) {
  switch (cause) {
    case FocusCause::kMouse:
      return "mouse";
    case FocusCause::kKeyboard:
      return "keyboard";
    case FocusCause::kProgram:
      return "program";
    case FocusCause::kWindowActivation:
      return "activation";
  }
  return "?";
}

class LoggingWindowEvents : public WindowEvents {
 public:
  LoggingWindowEvents(std::string name, EventLog& log) : name_(std::move(name)), log_(log) {}
  void CloseRequested() override { log_.push_back(name_ + " CloseRequested"); }
  void Activated() override { log_.push_back(name_ + " Activated"); }
  void MinimizeRequested() override {
    log_.push_back(name_ + " MinimizeRequested");
    if (answer_minimize) answer_minimize();
  }
  /// What the core does on the user's minimise, where a test needs it.
  std::function<void()> answer_minimize;

 private:
  std::string name_;
  EventLog& log_;
};

class LoggingControlEvents : public ControlEvents {
 public:
  LoggingControlEvents(std::string name, EventLog& log) : name_(std::move(name)), log_(log) {}

  /// KeyDown's answer: the core took the key.
  bool takes_keys = false;
  /// CharTyped's answer: the character is rejected.
  bool rejects_characters = false;

  bool KeyDown(Key key, Modifiers modifiers) override {
    std::string line = name_ + " KeyDown " + KeyName(key);
    if (modifiers.shift) line += " shift";
    if (modifiers.ctrl) line += " ctrl";
    if (modifiers.alt) line += " alt";
    log_.push_back(line);
    return takes_keys;
  }
  bool CharTyped(std::string_view character) override {
    std::string shown;
    for (char c : character) {
      auto code = static_cast<unsigned char>(c);
      if (code >= 0x20) {
        shown += c;
        continue;
      }
      const char* digits = "0123456789abcdef";
      shown += std::string("\\x") + digits[code / 16] + digits[code % 16];
    }
    log_.push_back(name_ + " CharTyped " + shown);
    return !rejects_characters;
  }
  void TextChanged() override { log_.push_back(name_ + " TextChanged"); }
  void StepButtonPressed() override { log_.push_back(name_ + " StepButtonPressed"); }
  void Step(int delta) override { log_.push_back(name_ + " Step " + std::to_string(delta)); }
  void FocusEntered(FocusCause cause) override {
    log_.push_back(name_ + " FocusEntered " + FocusCauseName(cause));
  }
  void FocusLeft(bool to_other_window) override {
    log_.push_back(name_ + " FocusLeft " +
                   (to_other_window ? "to another window" : "in the window"));
  }
  void Clicked() override { log_.push_back(name_ + " Clicked"); }

 private:
  std::string name_;
  EventLog& log_;
};
