#include "rotation/rotation_status.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "settings/date_format.h"
#include "settings/testing/fake_clock.h"
#include "settings/testing/memory_profile_store.h"

namespace {

const std::string kPath = "/opt/tools/tolvane-loader.ini";

// Today is 22 December 2026, in the default short date format.
constexpr const char* kToday = "12/22/26";
constexpr const char* kTomorrow = "12/23/26";
constexpr const char* kLastWeek = "12/15/26";

struct Value {
  const char* section;
  const char* key;
  const char* value;
};

// Three programs set up, slot 1 due next, alpha launched today.
const std::vector<Value> kSetUp = {{"First", "First", "No"},     {"Programs", "Total", "2"},
                                   {"Programs", "0", "alpha"},   {"Programs", "1", "beta"},
                                   {"Programs", "2", "gamma"},   {"Next", "Program", "1"},
                                   {"today", "program", "alpha"}};

struct ForecastCase {
  const char* name;
  std::vector<Value> file;
  StartForecast next_start;
  StartForecast next_day_first_start;
};

// The extra values go last and so are set last: a row that gives "Next", "Program" again as "2"
// counts on that replacing the "1" of kSetUp.
std::vector<Value> SetUpWith(std::vector<Value> extra) {
  std::vector<Value> values = kSetUp;
  values.insert(values.end(), extra.begin(), extra.end());
  return values;
}

ForecastLaunch Repeat(const char* text) {
  return {text, ForecastLaunch::Source::kTodaysProgram, 0, std::nullopt};
}
ForecastLaunch Rotation(const char* text, int32_t slot) {
  return {text, ForecastLaunch::Source::kProgramSlot, slot, std::nullopt};
}
// A start that launches `launch` and ends by itself.
StartForecast Launches(ForecastLaunch launch, bool sets_date_to_today = false) {
  return {{std::move(launch)}, false, true, sets_date_to_today};
}
const StartForecast kOpensSetup = {{}, true, false};

// The launch check of the tests: texts that start with "broken" cannot.
std::optional<std::string> TestCheck(const std::string& text) {
  if (text.rfind("broken", 0) == 0) return "no such file";
  return std::nullopt;
}

const std::vector<ForecastCase> kForecasts = {
    {"no file: setup on every start", {}, kOpensSetup, kOpensSetup},
    {"launched today: a repeat now, slot 1 tomorrow", SetUpWith({{"Next", "Date", kTomorrow}}),
     Launches(Repeat("alpha")), Launches(Rotation("beta", 1))},
    {"not yet launched today: slot 1 now, slot 2 tomorrow", SetUpWith({{"Next", "Date", kToday}}),
     Launches(Rotation("beta", 1)), Launches(Rotation("gamma", 2))},
    {"a stale date is set to today first", SetUpWith({{"Next", "Date", kLastWeek}}),
     Launches(Rotation("beta", 1), true), Launches(Rotation("gamma", 2))},
    {"a date later than tomorrow is stale too", SetUpWith({{"Next", "Date", "12/29/26"}}),
     Launches(Rotation("beta", 1), true), Launches(Rotation("gamma", 2))},
    {"no valid date counts as today, unwritten", SetUpWith({{"Next", "Date", "soon"}}),
     Launches(Rotation("beta", 1)), Launches(Rotation("gamma", 2))},
    {"the last slot wraps to the first",
     SetUpWith({{"Next", "Program", "2"}, {"Next", "Date", kToday}}),
     Launches(Rotation("gamma", 2)), Launches(Rotation("alpha", 0))},
    {"a slot outside the programs launches its empty text",
     SetUpWith({{"Next", "Program", "-1"}, {"Next", "Date", kToday}}), Launches(Rotation("", -1)),
     Launches(Rotation("alpha", 0))},
    {"the day of the setup: a repeat of no program, the first slot tomorrow",
     {{"First", "First", "No"},
      {"Programs", "Total", "2"},
      {"Programs", "0", "alpha"},
      {"Programs", "1", "beta"},
      {"Programs", "2", "gamma"},
      {"Next", "Program", "0"},
      {"Next", "Date", kTomorrow}},
     Launches(Repeat("")),
     Launches(Rotation("alpha", 0))},
    {"setup cancelled today: a repeat, then the window stays for the user",
     {{"Next", "Date", kTomorrow}, {"today", "program", "alpha"}},
     {{Repeat("alpha")}, true, false},
     kOpensSetup},
    {"programs saved and the flag set back by hand: setup",
     SetUpWith({{"First", "First", "Yes"}, {"Next", "Date", kToday}}), kOpensSetup, kOpensSetup},
    {"a stale date before the setup: set to today, then to tomorrow",
     {{"Next", "Date", kLastWeek}},
     {{}, true, false, true},
     kOpensSetup},
    {"a flag in other letter case counts as set up",
     SetUpWith({{"First", "First", "yes"}, {"Next", "Date", kToday}}),
     Launches(Rotation("beta", 1)), Launches(Rotation("gamma", 2))},
    {"a launch that cannot start says why",
     SetUpWith({{"Programs", "1", "broken one"}, {"Next", "Date", kToday}}),
     Launches({"broken one", ForecastLaunch::Source::kProgramSlot, 1, "no such file"}),
     Launches(Rotation("gamma", 2))},
};

class RotationStatusTest : public ::testing::TestWithParam<ForecastCase> {
 protected:
  RotationStatus Read(const std::vector<Value>& file) {
    for (const Value& value : file) store_.Set(kPath, value.section, value.key, value.value);
    return ReadRotationStatus(kPath, context_, TestCheck);
  }

  MemoryProfileStore store_;
  DateFormatSettings format_;
  FakeClock clock_{{2026, 12, 22}};
  SettingsContext context_{store_, format_, clock_};
};

TEST_P(RotationStatusTest, ForecastsWhatTheDecisionDoesAndWritesNothing) {
  const ForecastCase& row = GetParam();
  RotationStatus status = Read(row.file);
  EXPECT_EQ(status.next_start, row.next_start) << row.name;
  EXPECT_EQ(status.next_day_first_start, row.next_day_first_start) << row.name;
  // The decision does write during a forecast, so an empty list shows that those writes stayed in
  // the copy. The values that Read puts in through Set must not count here.
  EXPECT_TRUE(store_.writes().empty()) << row.name;
}

INSTANTIATE_TEST_SUITE_P(Forecasts, RotationStatusTest, ::testing::ValuesIn(kForecasts));

// A start that a refused write stops, after `launches`: it ends by itself
// once the error box is answered only where a quit request came before it.
StartForecast StopsWriting(std::vector<ForecastLaunch> launches = {}, bool ends_by_itself = false) {
  StartForecast forecast{std::move(launches), false, ends_by_itself, false};
  forecast.write_error = "Unable to write to " + kPath;
  return forecast;
}

struct RefusedCase {
  const char* name;
  WriteRefusal refusal;
  std::vector<Value> file;
  StartForecast next_start;
  StartForecast next_day_first_start;
  bool setup_due;
};

const std::vector<RefusedCase> kRefused = {
    {"the very first start stops before the New User window",
     WriteRefusal::kEveryWrite,
     {},
     StopsWriting(),
     StopsWriting(),
     true},
    {"a repeat writes nothing; the next day stops at its first write", WriteRefusal::kEveryWrite,
     SetUpWith({{"Next", "Date", kTomorrow}}), Launches(Repeat("alpha")), StopsWriting(), false},
    {"the rotation launch comes after the first write", WriteRefusal::kEveryWrite,
     SetUpWith({{"Next", "Date", kToday}}), StopsWriting(), StopsWriting(), false},
    {"a stale date is not set to today", WriteRefusal::kEveryWrite,
     SetUpWith({{"Next", "Date", kLastWeek}}), StopsWriting(), StopsWriting(), false},
    {"setup cancelled today: the repeat, then the error box, then the end",
     WriteRefusal::kEveryWrite,
     {{"Next", "Date", kTomorrow}, {"today", "program", "alpha"}},
     StopsWriting({Repeat("alpha")}, true),
     StopsWriting(),
     true},
    {"setup cancelled today: writing the same date changes nothing",
     WriteRefusal::kEveryChange,
     {{"Next", "Date", kTomorrow}, {"today", "program", "alpha"}},
     {{Repeat("alpha")}, true, false},
     StopsWriting(),
     true},
    {"only changes refused: the rotation launch still stops", WriteRefusal::kEveryChange,
     SetUpWith({{"Next", "Date", kToday}}), StopsWriting(), StopsWriting(), false},
};

class RefusedWriteTest : public ::testing::TestWithParam<RefusedCase> {
 protected:
  MemoryProfileStore store_;
  DateFormatSettings format_;
  FakeClock clock_{{2026, 12, 22}};
  SettingsContext context_{store_, format_, clock_};
};

TEST_P(RefusedWriteTest, TheForecastStopsWhereTheStartStops) {
  const RefusedCase& row = GetParam();
  for (const Value& value : row.file) store_.Set(kPath, value.section, value.key, value.value);
  store_.AnswerRefusal(row.refusal);
  RotationStatus status = ReadRotationStatus(kPath, context_, TestCheck);
  EXPECT_EQ(status.next_start, row.next_start) << row.name;
  EXPECT_EQ(status.next_day_first_start, row.next_day_first_start) << row.name;
  EXPECT_EQ(status.setup_due, row.setup_due) << row.name;
  EXPECT_TRUE(store_.writes().empty()) << row.name;
}

INSTANTIATE_TEST_SUITE_P(Refused, RefusedWriteTest, ::testing::ValuesIn(kRefused));

TEST_F(RotationStatusTest, ReadsTheValuesWithTheStartsDefaults) {
  RotationStatus status = Read(SetUpWith({{"Next", "Date", kTomorrow}}));
  EXPECT_EQ(status.programs, (std::vector<std::string>{"alpha", "beta", "gamma"}));
  EXPECT_EQ(status.highest_slot, 2);
  EXPECT_EQ(status.slot_index, 1);
  EXPECT_EQ(status.today_program, "alpha");
  // An empty next_date equals no day number, so this also shows that the date was found.
  EXPECT_EQ(status.next_date, status.today + 1);
}

TEST_F(RotationStatusTest, AMissingFileReadsAsTheDefaults) {
  RotationStatus empty = Read({});
  EXPECT_EQ(empty.highest_slot, 5) << "Total's default";
  // Slots 0 to 5 would be six entries; the cut at the setup's last slot leaves five, each with the
  // empty default.
  EXPECT_EQ(empty.programs, std::vector<std::string>(5, "")) << "at most the setup's five slots";
  EXPECT_EQ(empty.slot_index, 0);
  EXPECT_EQ(empty.next_date, std::nullopt);
}

TEST_F(RotationStatusTest, TellsAStoredDateFromAMissingOne) {
  // The hardest date to tell from a missing one, as it equals the default of the first read; only
  // the second read, with tomorrow as its default, shows that it is stored.
  RotationStatus stored_today = Read({{"Next", "Date", kToday}});
  EXPECT_EQ(stored_today.next_date, stored_today.today);
  // Each later Read replaces the date set before it, so the three checks can share one store.
  EXPECT_EQ(Read({{"Next", "Date", ""}}).next_date, std::nullopt);
  EXPECT_EQ(Read({{"Next", "Date", "31/31/31"}}).next_date, std::nullopt);
}

TEST_F(RotationStatusTest, ANegativeHighestSlotListsNoPrograms) {
  RotationStatus status = Read(SetUpWith({{"Programs", "Total", "-1"}, {"Next", "Date", kToday}}));
  EXPECT_TRUE(status.programs.empty());
  EXPECT_EQ(status.next_start, Launches(Rotation("beta", 1)));
}

}  // namespace
