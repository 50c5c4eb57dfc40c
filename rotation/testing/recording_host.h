#pragma once
// A launch host for tests of the daily decision: it records each call in a
// log of events that the test shares with its other fakes, so that the
// order of settings writes and host calls can be checked.

#include <string>
#include <vector>

#include "rotation/daily_launch.h"

using EventLog = std::vector<std::string>;

class RecordingHost : public LaunchHost {
 public:
  explicit RecordingHost(EventLog& log) : log_(log) {}
  void LaunchCall(const std::string& command_text) override {
    log_.push_back("launch '" + command_text + "'");
  }
  void QuitRequest() override { log_.push_back("quit"); }
  void OpenFirstRunSetup() override { log_.push_back("setup"); }

 private:
  EventLog& log_;
};
