#pragma once
// The scene of a back end's translation tests: two windows made through the
// neutral interface, frmOther and frmTest (the latter with the edit boxes
// First and Second and the button Button), every event they report written
// to one log. The scene opens the same way on each back end; each back
// end's fixture waits for it in its own way.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "toolkit/backend.h"
#include "toolkit/testing/event_log.h"

class InputScene : public ::testing::Test {
 protected:
  void SetUp() override { Open(); }
  void TearDown() override { CloseScene(); }

  /// Makes the scene afresh and opens it: frmOther on screen first, then
  /// frmTest in front of it, the active window, with the focus on First.
  /// The log starts empty.
  void Open() {
    MakeScene(SceneBackend(), SizeIsClient());
    other_->Show();
    ASSERT_TRUE(BecomesActive(*other_)) << "frmOther";
    window_->Show();
    ASSERT_TRUE(BecomesActive(*window_)) << "frmTest";
    first_->SetFocus();
    ASSERT_TRUE(FirstHasTheFocus());
    log_.clear();
  }

  // The back end's part.
  virtual Backend& SceneBackend() = 0;
  /// Whether a window's width and height are those of its client area.
  virtual bool SizeIsClient() const = 0;
  /// Whether `window`, just shown, becomes the active window.
  virtual bool BecomesActive(WindowPeer& window) = 0;
  /// Whether First has the focus once the events on their way have come.
  virtual bool FirstHasTheFocus() = 0;

  /// How the core answers a key First reports: it takes it, leaves it to
  /// the control, or leaves it but rejects the character it types.
  enum Answer { kTakes, kLeaves, kRejectsCharacter };
  void AnswerKeysOfFirst(Answer answer) {
    first_events_.takes_keys = answer == kTakes;
    first_events_.rejects_characters = answer == kRejectsCharacter;
  }

  /// Makes both windows and their controls afresh, not yet shown, with
  /// answers that take no key and reject no character.
  void MakeScene(Backend& backend, bool size_is_client) {
    CloseScene();
    first_events_.takes_keys = false;
    first_events_.rejects_characters = false;
    other_ = backend.CreateWindowPeer(Frame("frmOther", 420, size_is_client), other_events_);
    window_ = backend.CreateWindowPeer(Frame("frmTest", 120, size_is_client), window_events_);
    first_ = window_->CreateControl(Control(ControlKind::kEdit, "First", 8), first_events_);
    second_ = window_->CreateControl(Control(ControlKind::kEdit, "Second", 38), second_events_);
    button_ = window_->CreateControl(Control(ControlKind::kBitBtn, "Button", 68), button_events_);
  }

  /// Controls go before their window; the log is not read after this.
  void CloseScene() {
    first_.reset();
    second_.reset();
    button_.reset();
    window_.reset();
    other_.reset();
  }

  /// The close and minimise requests the log holds (where the focus goes
  /// when a window is minimised is the system's business).
  std::vector<std::string> Requests() const {
    std::vector<std::string> requests;
    for (const std::string& line : log_) {
      if (line.ends_with("Requested")) requests.push_back(line);
    }
    return requests;
  }

  EventLog log_;
  LoggingWindowEvents window_events_{"frmTest", log_};
  LoggingWindowEvents other_events_{"frmOther", log_};
  LoggingControlEvents first_events_{"First", log_};
  LoggingControlEvents second_events_{"Second", log_};
  LoggingControlEvents button_events_{"Button", log_};
  std::unique_ptr<WindowPeer> other_;
  std::unique_ptr<WindowPeer> window_;
  std::unique_ptr<ControlPeer> first_;
  std::unique_ptr<ControlPeer> second_;
  std::unique_ptr<ControlPeer> button_;

 private:
  static WindowParams Frame(const std::string& name, int left, bool size_is_client) {
    WindowParams params;
    params.name = name;
    params.caption = name;
    params.left = left;
    params.top = 100;
    params.width = 260;
    params.height = 140;
    params.size_is_client = size_is_client;
    return params;
  }

  static ControlParams Control(ControlKind kind, const std::string& name, int top) {
    ControlParams params;
    params.kind = kind;
    params.name = name;
    params.bounds = {8, top, 120, 22};
    params.text = kind == ControlKind::kBitBtn ? name : "";
    return params;
  }
};
