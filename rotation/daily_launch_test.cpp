#include "rotation/daily_launch.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "base/exceptions.h"
#include "rotation/testing/recording_host.h"
#include "settings/date_format.h"
#include "settings/testing/fake_clock.h"
#include "settings/testing/memory_profile_store.h"
#include "settings/testing/temp_dir.h"

namespace {

const std::string kPath = "/opt/tools/tolvane-loader.ini";

// Settings writes go into the event log too, so that their order against the
// host calls can be checked.
class LoggingStore : public ProfileStore {
 public:
  explicit LoggingStore(EventLog& log) : log_(log) {}
  std::string Read(const std::string& path, const std::string& section, const std::string& key,
                   const std::string& fallback) override {
    // Reads leave no event, so the expected logs hold only changes, closes and host calls.
    return memory.Read(path, section, key, fallback);
  }
  bool Write(const std::string& path, const std::string& section, const std::string& key,
             const std::string& value) override {
    // A refused write returns before it is logged. The log therefore lists only what took effect,
    // which the failure table relies on.
    if (!memory.Write(path, section, key, value)) return false;
    log_.push_back("write " + section + "/" + key + "=" + value);
    return true;
  }
  void Flush(const std::string&) override { log_.push_back("close"); }

  // Public so that tests can seed keys and arrange failures directly, without adding events to the
  // log.
  MemoryProfileStore memory;

 private:
  EventLog& log_;
};

// Today is 22 December 2026; with the default short date format the dates
// around it are written as below.
constexpr const char* kYesterday = "12/21/26";
constexpr const char* kToday = "12/22/26";
// A stored date of tomorrow means that today's rotation is already done; a stored date of today
// means that it is due.
constexpr const char* kTomorrow = "12/23/26";

// Members are constructed in the order they are declared: log_ comes before store_ and host_,
// which are built on it, and context_ comes after the store, format and clock it is made from.
// Keep that order when adding members.
class DailyLaunchTest : public ::testing::Test {
 protected:
  DailyLaunchTest() : store_(log_), host_(log_), context_{store_, format_, clock_} {}

  void Seed(const std::string& section, const std::string& key, const std::string& value) {
    store_.memory.Set(kPath, section, key, value);
  }
  // A missing key gives nothing rather than empty text, so comparing the result with "" also
  // proves that the key was written.
  std::optional<std::string> Stored(const std::string& section, const std::string& key) const {
    return store_.memory.Get(kPath, section, key);
  }
  // Three programs, slot 1 due next; the first-run flag is up to the test.
  void SeedPrograms() {
    // Total is the index of the last slot, not the number of programs: 2 stands for slots 0 to 2.
    Seed("Programs", "Total", "2");
    Seed("Programs", "0", "alpha");
    Seed("Programs", "1", "beta");
    Seed("Programs", "2", "gamma");
    Seed("Next", "Program", "1");
    Seed("today", "program", "alpha");
  }
  // Clears the log first, so that each result covers one start. When the decision throws, nothing
  // is returned, but log_ still holds the events up to that point.
  EventLog Run() {
    log_.clear();
    RunDailyLaunchDecision(kPath, context_, host_);
    return log_;
  }

  EventLog log_;
  LoggingStore store_;
  RecordingHost host_;
  DateFormatSettings format_;
  FakeClock clock_{{2026, 12, 22}};
  SettingsContext context_;
};

struct OutcomeCase {
  const char* name;
  std::optional<std::string> next_date;   // nothing: key missing
  std::optional<std::string> first_flag;  // nothing: key missing
  EventLog expected;
};

// Only today and tomorrow stand as stored dates. Any other valid date is first rewritten to today,
// so 12/21/26 gives a write of 12/22/26 and then, as the launch is now due, one of 12/23/26. A
// missing or unreadable date counts as due without that first write. In a rotation, tomorrow's
// date is stored before the launch, the program and the next slot after it. A repeat launch asks
// to quit itself, hence the two quits when setup is not due.
const std::vector<OutcomeCase> kOutcomes = {
    {"no date, flag missing", std::nullopt, std::nullopt, {"write Next/Date=12/23/26", "setup"}},
    {"empty date, flag Yes", "", "Yes", {"write Next/Date=12/23/26", "setup"}},
    {"no valid date, flag Yes", "soon", "Yes", {"write Next/Date=12/23/26", "setup"}},
    {"today, flag Yes", kToday, "Yes", {"write Next/Date=12/23/26", "setup"}},
    {"yesterday, flag Yes",
     kYesterday,
     "Yes",
     {"write Next/Date=12/22/26", "write Next/Date=12/23/26", "setup"}},
    {"next week, flag missing",
     "12/29/26",
     std::nullopt,
     {"write Next/Date=12/22/26", "write Next/Date=12/23/26", "setup"}},
    {"tomorrow, flag Yes",
     kTomorrow,
     "Yes",
     {"launch 'alpha'", "quit", "write Next/Date=12/23/26", "setup"}},
    {"no date, set up",
     std::nullopt,
     "No",
     {"write Next/Date=12/23/26", "launch 'beta'", "write today/program=beta",
      "write Next/Program=2", "close", "quit"}},
    {"no valid date, set up",
     "31/31/31",
     "No",
     {"write Next/Date=12/23/26", "launch 'beta'", "write today/program=beta",
      "write Next/Program=2", "close", "quit"}},
    {"today, set up",
     kToday,
     "No",
     {"write Next/Date=12/23/26", "launch 'beta'", "write today/program=beta",
      "write Next/Program=2", "close", "quit"}},
    {"last year, set up",
     "12/22/25",
     "No",
     {"write Next/Date=12/22/26", "write Next/Date=12/23/26", "launch 'beta'",
      "write today/program=beta", "write Next/Program=2", "close", "quit"}},
    {"tomorrow, set up", kTomorrow, "No", {"launch 'alpha'", "quit", "close", "quit"}},
    // Only the exact text "Yes" means setup is due.
    {"today, flag yes in small letters",
     kToday,
     "yes",
     {"write Next/Date=12/23/26", "launch 'beta'", "write today/program=beta",
      "write Next/Program=2", "close", "quit"}},
    {"today, flag empty",
     kToday,
     "",
     {"write Next/Date=12/23/26", "launch 'beta'", "write today/program=beta",
      "write Next/Program=2", "close", "quit"}},
};

TEST_F(DailyLaunchTest, OutcomeTable) {
  for (const OutcomeCase& row : kOutcomes) {
    SCOPED_TRACE(row.name);
    store_.memory = MemoryProfileStore();
    SeedPrograms();
    if (row.first_flag) Seed("First", "First", *row.first_flag);
    if (row.next_date) Seed("Next", "Date", *row.next_date);
    EXPECT_EQ(Run(), row.expected);
  }
}

TEST_F(DailyLaunchTest, FirstStartWithoutSettingsFileOnlyStoresTomorrow) {
  EXPECT_EQ(Run(), (EventLog{"write Next/Date=12/23/26", "setup"}));
  // The store's own count confirms that no other key was written, the first-run flag included.
  EXPECT_EQ(store_.memory.writes().size(), 1u);
}

// A start that begins on 22 December and ends on the 23rd: today is read
// afresh at each use, so each step works with the day in force when it looks.
// A step that looks at the next launch date reads the clock three times: for
// the read's default, for the year of the stored date, and to compare with.
struct MidnightCase {
  const char* name;
  std::optional<std::string> next_date;  // nothing: key missing
  std::optional<std::string> first_flag;
  // Counts the clock reads that still give the 22nd. With 0 the very first read gives the 23rd,
  // unlike nothing, where the day never changes.
  std::optional<int> reads_before_midnight;  // nothing: midnight after the start
  EventLog expected;
};

const std::vector<MidnightCase> kMidnights = {
    {"repeat start, midnight before it",
     kTomorrow,
     "No",
     0,
     {"write Next/Date=12/24/26", "launch 'beta'", "write today/program=beta",
      "write Next/Program=2", "close", "quit"}},
    // The date is tomorrow when steps 2a and 2b look, today when step 3 does.
    {"repeat start, midnight after normalising",
     kTomorrow,
     "No",
     6,
     {"write Next/Date=12/24/26", "launch 'beta'", "write today/program=beta",
      "write Next/Program=2", "close", "quit"}},
    // Yesterday's repeat launch is made, and then the new day's rotation.
    {"repeat start, midnight after the repeat launch",
     kTomorrow,
     "No",
     9,
     {"launch 'alpha'", "quit", "write Next/Date=12/24/26", "launch 'beta'",
      "write today/program=beta", "write Next/Program=2", "close", "quit"}},
    {"repeat start, midnight after it",
     kTomorrow,
     "No",
     std::nullopt,
     {"launch 'alpha'", "quit", "close", "quit"}},
    // No stored date: steps 2a and 3 read the clock twice each; tomorrow is
    // then taken from the day on which it is written.
    {"first start, midnight before tomorrow is written",
     std::nullopt,
     std::nullopt,
     4,
     {"write Next/Date=12/24/26", "setup"}},
};

TEST_F(DailyLaunchTest, StartThatSpansMidnightSeesTheDayChangeWhereItHappens) {
  for (const MidnightCase& row : kMidnights) {
    SCOPED_TRACE(row.name);
    store_.memory = MemoryProfileStore();
    SeedPrograms();
    if (row.first_flag) Seed("First", "First", *row.first_flag);
    if (row.next_date) Seed("Next", "Date", *row.next_date);
    if (row.reads_before_midnight) {
      // For 6 this scripts six reads of the 22nd, enough for two looks at the date, and then the
      // 23rd. The expected rows need that last day to hold for all later reads.
      std::vector<CivilDate> days(*row.reads_before_midnight, CivilDate{2026, 12, 22});
      days.push_back({2026, 12, 23});
      clock_.Script(days);
    } else {
      // Needed because an earlier row leaves the clock on its script, which ends on the 23rd.
      clock_.Set({2026, 12, 22});
    }
    EXPECT_EQ(Run(), row.expected);
  }
}

struct FailureCase {
  const char* name;
  std::optional<std::string> next_date;
  const char* first_flag;
  int failing_write;  // counted from 1 among the decision's writes
  EventLog done_before;
};

// The launch comes before the write of today's program, so when that write fails, beta has been
// launched while the settings still name alpha. A failure on tomorrow's date comes earlier and
// prevents the rotation launch or the setup window.
const std::vector<FailureCase> kFailures = {
    {"normalising a stale date", kYesterday, "No", 1, {}},
    {"tomorrow before setup", kToday, "Yes", 1, {}},
    {"tomorrow before setup, after a repeat launch",
     kTomorrow,
     "Yes",
     1,
     {"launch 'alpha'", "quit"}},
    {"tomorrow before setup, after normalising",
     kYesterday,
     "Yes",
     2,
     {"write Next/Date=12/22/26"}},
    {"tomorrow before the rotation launch", kToday, "No", 1, {}},
    {"today's program", kToday, "No", 2, {"write Next/Date=12/23/26", "launch 'beta'"}},
    {"the slot index",
     kToday,
     "No",
     3,
     {"write Next/Date=12/23/26", "launch 'beta'", "write today/program=beta"}},
};

TEST_F(DailyLaunchTest, FailedWriteStopsTheDecisionThere) {
  for (const FailureCase& row : kFailures) {
    SCOPED_TRACE(row.name);
    // The new store also drops the failure arranged for the row before.
    store_.memory = MemoryProfileStore();
    SeedPrograms();
    Seed("First", "First", row.first_flag);
    if (row.next_date) Seed("Next", "Date", *row.next_date);
    // Set after seeding, so that the count covers the decision's own writes.
    store_.memory.FailFromWrite(row.failing_write);
    try {
      Run();
      ADD_FAILURE() << "no write error";
    } catch (const EIniFileException& error) {
      EXPECT_EQ(std::string(error.what()), "Unable to write to " + kPath);
    }
    // Run() did not return, so the events are taken from the fixture's log.
    EXPECT_EQ(log_, row.done_before);
  }
}

// What reaches the shell when a start's quit requests go through
// SetupKeepsTheStartUp: the quit request arrives once the decision is done,
// unless the New User window was opened to keep the start up.
struct StartEndCase {
  const char* name;
  std::optional<std::string> next_date;
  const char* first_flag;  // nullptr: key missing
  int failing_write;       // 0: none fails
  bool setup_cannot_open;
  EventLog reaching_the_shell;
};

const std::vector<StartEndCase> kStartEnds = {
    {"setup due", kToday, nullptr, 0, false, {"write Next/Date=12/23/26", "setup"}},
    {"setup cancelled earlier today: the repeat's quit is dropped",
     kTomorrow,
     "Yes",
     0,
     false,
     {"launch 'alpha'", "write Next/Date=12/23/26", "setup"}},
    {"set up, a repeat: both quits, at the end",
     kTomorrow,
     "No",
     0,
     false,
     {"launch 'alpha'", "close", "quit", "quit"}},
    {"set up, a rotation",
     kToday,
     "No",
     0,
     false,
     {"write Next/Date=12/23/26", "launch 'beta'", "write today/program=beta",
      "write Next/Program=2", "close", "quit"}},
    {"the setup's date write fails after the repeat: its quit stands",
     kTomorrow,
     "Yes",
     1,
     false,
     {"launch 'alpha'", "quit"}},
    {"the setup window cannot be made after the repeat: its quit stands",
     kTomorrow,
     "Yes",
     0,
     true,
     {"launch 'alpha'", "write Next/Date=12/23/26", "quit"}},
};

// A shell whose New User window cannot be made.
class FailingSetupHost : public RecordingHost {
 public:
  using RecordingHost::RecordingHost;
  void OpenFirstRunSetup() override { throw Exception("Resource TFRMNEWUSER not found"); }
};

TEST_F(DailyLaunchTest, AStartThatOpensTheSetupStaysUpWhateverQuitCameBefore) {
  for (const StartEndCase& row : kStartEnds) {
    SCOPED_TRACE(row.name);
    store_.memory = MemoryProfileStore();
    SeedPrograms();
    if (row.first_flag) Seed("First", "First", row.first_flag);
    if (row.next_date) Seed("Next", "Date", *row.next_date);
    if (row.failing_write != 0) store_.memory.FailFromWrite(row.failing_write);
    log_.clear();
    RecordingHost recording(log_);
    FailingSetupHost failing(log_);
    LaunchHost& shell = row.setup_cannot_open ? static_cast<LaunchHost&>(failing) : recording;
    bool raised = false;
    try {
      SetupKeepsTheStartUp start(shell);
      RunDailyLaunchDecision(kPath, context_, start);
    } catch (const Exception&) {
      raised = true;
    }
    EXPECT_EQ(raised, row.failing_write != 0 || row.setup_cannot_open);
    EXPECT_EQ(log_, row.reaching_the_shell);
  }
}

TEST_F(DailyLaunchTest, RotationMovesOneSlotPerDayWithAStart) {
  // After the first start and a confirmed setup of three programs.
  Seed("First", "First", "No");
  Seed("Next", "Program", "0");
  Seed("Next", "Date", kTomorrow);
  Seed("Programs", "Total", "2");
  Seed("Programs", "0", "alpha");
  Seed("Programs", "1", "beta");
  Seed("Programs", "2", "gamma");

  struct Start {
    // Counted from the previous start, not from the first one.
    int days_later;
    const char* launched;
  };
  // The gap of five days moves from slot 1 to slot 2 only, since a rotation advances one slot
  // however old the stored date is. Slot 2 equals Total, so the next day returns to slot 0, alpha.
  const std::vector<Start> starts = {
      {0, ""},  // same day as the setup: today's program does not exist yet
      {1, "alpha"}, {0, "alpha"}, {0, "alpha"},
      {1, "beta"},  {5, "gamma"},  // missed days are not made up
      {1, "alpha"}, {1, "beta"},
  };
  for (const Start& start : starts) {
    clock_.Advance(start.days_later);
    EventLog events = Run();
    ASSERT_GE(events.size(), 1u);
    auto launch = std::find_if(events.begin(), events.end(),
                               [](const std::string& e) { return e.starts_with("launch"); });
    // Stops the test before the iterator is dereferenced when no launch was made.
    ASSERT_NE(launch, events.end());
    EXPECT_EQ(*launch, "launch '" + std::string(start.launched) + "'");
    EXPECT_EQ(events.back(), "quit");
  }
}

struct SlotCase {
  const char* name;
  std::optional<std::string> slot;
  std::optional<std::string> total;
  std::string launched;
  std::string next_slot;
};

// The index returns to 0 only when it equals Total; otherwise it grows by one. Slot 3 with Total
// -1 therefore moves to 4, and the largest 32-bit value moves to the smallest. A missing Total
// acts as 5. A slot without a program launches empty text and still advances.
const std::vector<SlotCase> kSlots = {
    {"last slot wraps to 0", "2", "2", "gamma", "0"},
    {"Total missing lets slot 5 take part", "5", std::nullopt, "", "0"},
    {"slot 4 with Total missing moves to 5", "4", std::nullopt, "", "5"},
    {"slot index missing starts at 0", std::nullopt, "2", "alpha", "1"},
    {"negative slot reads an unwritten key", "-1", "2", "", "0"},
    {"Total below the index never wraps", "3", "-1", "", "4"},
    {"index wraps through the 32-bit range", "2147483647", "2", "", "-2147483648"},
    {"slot index that is no number reads as 0", "one", "2", "alpha", "1"},
};

TEST_F(DailyLaunchTest, SlotIndexAdvancesInRotation) {
  for (const SlotCase& row : kSlots) {
    SCOPED_TRACE(row.name);
    store_.memory = MemoryProfileStore();
    Seed("First", "First", "No");
    // A date of today makes each row a rotation, the only path that moves the slot.
    Seed("Next", "Date", kToday);
    Seed("Programs", "0", "alpha");
    Seed("Programs", "1", "beta");
    Seed("Programs", "2", "gamma");
    if (row.slot) Seed("Next", "Program", *row.slot);
    if (row.total) Seed("Programs", "Total", *row.total);
    Run();
    EXPECT_EQ(Stored("today", "program"), row.launched);
    EXPECT_EQ(Stored("Next", "Program"), row.next_slot);
  }
}

TEST_F(DailyLaunchTest, DatesThatDoNotReadBackMakeEveryStartARotation) {
  // The text written with this format, 23-Dec-26, is not accepted as a date on the next start, so
  // the launch counts as due again although the clock stays on the 22nd.
  format_.short_date_format = "dd-mmm-yy";
  SeedPrograms();
  Seed("First", "First", "No");
  Seed("Next", "Program", "0");
  // Event 0 is the write of tomorrow's date and event 1 the launch. In a repeat launch, event 1
  // would be the quit.
  EXPECT_EQ(Run()[1], "launch 'alpha'");
  EXPECT_EQ(Stored("Next", "Date"), "23-Dec-26");
  EXPECT_EQ(Run()[1], "launch 'beta'");
  EXPECT_EQ(Run()[1], "launch 'gamma'");
}

// The decision on the platform's own settings store and a real file.
TEST(DailyLaunchOnFileTest, FirstStartCreatesTheFileWithTomorrowThenSetupAndRotationFollow) {
  TempDir dir;
  std::string path = dir.File("tolvane-loader.ini");
  DateFormatSettings format;
  FakeClock clock({2026, 12, 22});
  SettingsContext context{SystemProfileStore(), format, clock};
  EventLog log;
  RecordingHost host(log);

  RunDailyLaunchDecision(path, context, host);
  EXPECT_EQ(log, (EventLog{"setup"}));
  TIniFile ini(path, context);
  EXPECT_EQ(ini.ReadString("Next", "Date", ""), kTomorrow);
  // The flag is still missing: opening the setup window does not store it.
  EXPECT_EQ(ini.ReadString("First", "First", "missing"), "missing");

  // What confirming the New User window with two programs writes.
  ini.WriteString("First", "First", "No");
  ini.WriteInteger("Next", "Program", 0);
  ini.WriteInteger("Programs", "Total", 1);
  ini.WriteString("Programs", "0", "first program");
  ini.WriteString("Programs", "1", "second program");

  // With Total at 1, the third day wraps back to slot 0.
  for (const char* expected : {"first program", "second program", "first program"}) {
    clock.Advance(1);
    log.clear();
    RunDailyLaunchDecision(path, context, host);
    EXPECT_EQ(log, (EventLog{"launch '" + std::string(expected) + "'", "quit"}));
    EXPECT_EQ(ini.ReadString("today", "program", ""), expected);
  }
}

}  // namespace
