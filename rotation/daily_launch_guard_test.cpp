// The daily launch decision inside its guard: entered before the first read
// of the settings file, left after the last write and the close, on every
// way out; a start that does not get the guard decides all the same.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/exceptions.h"
#include "rotation/daily_launch.h"
#include "rotation/testing/recording_host.h"
#include "settings/date_format.h"
#include "settings/testing/fake_clock.h"
#include "settings/testing/memory_profile_store.h"

namespace {

const std::string kPath = "/opt/tools/tolvane-loader.ini";

// Reads, writes, host calls and the guard in one log.
class LoggingStore : public MemoryProfileStore {
 public:
  explicit LoggingStore(EventLog& log) : log_(log) {}
  std::string Read(const std::string& path, const std::string& section, const std::string& key,
                   const std::string& fallback) override {
    log_.push_back("read " + section + "/" + key);
    return MemoryProfileStore::Read(path, section, key, fallback);
  }
  bool Write(const std::string& path, const std::string& section, const std::string& key,
             const std::string& value) override {
    bool written = MemoryProfileStore::Write(path, section, key, value);
    log_.push_back((written ? "write " : "refused ") + section + "/" + key);
    return written;
  }
  void Flush(const std::string&) override { log_.push_back("close"); }

 private:
  EventLog& log_;
};

class FakeGuard : public DecisionGuard {
 public:
  FakeGuard(EventLog& log, bool grants) : log_(log), grants_(grants) {}
  bool Enter(const std::string& settings_path) override {
    log_.push_back("enter " + settings_path);
    return grants_;
  }
  void Leave() override { log_.push_back("leave"); }

 private:
  EventLog& log_;
  bool grants_;
};

struct GuardCase {
  const char* name;
  const char* next_date;  // "": the key is missing
  const char* first_flag;
  bool grants;
  int failing_write;  // 0: none; else counted from 1 among the decision's writes
  const char* last_decision_event;
};

// Today is 22 December 2026.
const GuardCase kCases[] = {
    {"RotationLaunch", "12/22/26", "No", true, 0, "quit"},
    {"RepeatLaunch", "12/23/26", "No", true, 0, "quit"},
    {"FirstRunSetup", "", "Yes", true, 0, "setup"},
    // The guard is left even when a write stops the decision.
    {"FailedWrite", "12/22/26", "No", true, 2, "refused today/program"},
    // Not granted: the same decision, and nothing to leave.
    {"NotGranted", "12/22/26", "No", false, 0, "quit"},
};

// One start on the case's settings, with `guard` when given; its log, and
// whether a failed write stopped it.
struct Start {
  EventLog log;
  bool failed = false;
};
Start Decide(const GuardCase& row, bool guarded) {
  Start start;
  LoggingStore store(start.log);
  RecordingHost host(start.log);
  FakeGuard guard(start.log, row.grants);
  DateFormatSettings format;
  FakeClock clock{{2026, 12, 22}};
  SettingsContext context{store, format, clock};
  store.Set(kPath, "Programs", "0", "alpha");
  store.Set(kPath, "First", "First", row.first_flag);
  if (*row.next_date) store.Set(kPath, "Next", "Date", row.next_date);
  if (row.failing_write) store.FailFromWrite(row.failing_write);
  try {
    if (guarded) {
      RunDailyLaunchDecision(kPath, context, host, guard);
    } else {
      RunDailyLaunchDecision(kPath, context, host);
    }
  } catch (const EIniFileException&) {
    start.failed = true;
  }
  return start;
}

TEST(DailyLaunchGuard, HeldAroundTheWholeDecision) {
  for (const GuardCase& row : kCases) {
    SCOPED_TRACE(row.name);
    const Start bare = Decide(row, false);
    const Start guarded = Decide(row, true);
    EXPECT_EQ(guarded.failed, row.failing_write != 0);
    ASSERT_GE(guarded.log.size(), 3u);
    EXPECT_EQ(guarded.log.front(), "enter " + kPath);
    // The same decision as without a guard, between the guard's two events.
    EventLog decision(guarded.log.begin() + 1,
                      row.grants ? guarded.log.end() - 1 : guarded.log.end());
    EXPECT_EQ(decision, bare.log);
    EXPECT_EQ(decision.back(), row.last_decision_event);
    if (row.grants) {
      EXPECT_EQ(guarded.log.back(), "leave");
    }
  }
}

}  // namespace
