#include "app/status_report.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "settings/testing/fake_clock.h"
#include "settings/testing/memory_profile_store.h"

namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr const char* kPath = "/opt/tolvane/tolvane-loader.ini";
const AutostartState kStartsAtLogin{LoginStart::kOn,
                                    "/home/me/.config/autostart/tolvane-loader.desktop",
                                    "/opt/tolvane/tolvane-loader", ""};
constexpr DayNumber kToday = 46378;  // 22 December 2026: "12/22/26" in the default format

ForecastLaunch Launch(const char* text, ForecastLaunch::Source source, int32_t slot = 0) {
  return {text, source, slot, std::nullopt};
}

RotationStatus LaunchedToday() {
  RotationStatus status;
  status.programs = {"/usr/bin/mail", "notes.txt", ""};
  status.highest_slot = 2;
  status.slot_index = 1;
  status.today_program = "/usr/bin/mail";
  status.today = kToday;
  status.next_date = kToday + 1;
  status.next_start = {
      {Launch("/usr/bin/mail", ForecastLaunch::Source::kTodaysProgram)}, false, true};
  status.next_day_first_start = {
      {Launch("notes.txt", ForecastLaunch::Source::kProgramSlot, 1)}, false, true};
  return status;
}

RotationStatus SetupDue() {
  RotationStatus status;
  status.programs = std::vector<std::string>(5, "");
  status.highest_slot = 5;
  status.today = kToday;
  status.next_start = {{}, true, false};
  status.next_day_first_start = {{}, true, false};
  status.setup_due = true;
  return status;
}

TEST(StatusReport, TextShowsTheRotationTodaysProgramTheDateAndTheNextStarts) {
  DateFormatSettings format;
  EXPECT_EQ(StatusText(LaunchedToday(), kPath, format, kStartsAtLogin),
            "Settings file: /opt/tolvane/tolvane-loader.ini\n"
            "Programs, in rotation order:\n"
            "  1. \"/usr/bin/mail\"\n"
            "  2. \"notes.txt\"  <- next in rotation\n"
            "  3. \"\"\n"
            "Today's program: \"/usr/bin/mail\"\n"
            "Next launch date: 12/23/26 (tomorrow: the next rotation launch is the first start "
            "of the next day)\n"
            "Next start: starts \"/usr/bin/mail\" again (today's program)\n"
            "First start of the next day, after it: starts \"notes.txt\" (program 2 in "
            "rotation)\n"
            "Start at login: on, from /home/me/.config/autostart/tolvane-loader.desktop\n");
}

TEST(StatusReport, TextSaysWhenSetupIsStillDue) {
  DateFormatSettings format;
  std::string text = StatusText(SetupDue(), kPath, format, kStartsAtLogin);
  EXPECT_THAT(text, HasSubstr("Setup is still due: no programs have been chosen yet.\n"));
  EXPECT_THAT(text, HasSubstr("Next launch date: none (no rotation launch while setup is due)"));
  EXPECT_THAT(text, HasSubstr("Next start: opens the New User window (setup is still due)"));
  EXPECT_THAT(text, Not(HasSubstr("rotation order")));
}

TEST(StatusReport, TextShowsControlCharactersOfAHandEditedFileAsEscapes) {
  DateFormatSettings format;
  RotationStatus status = LaunchedToday();
  status.programs[0] = "evil\x1b[2Jtext";
  EXPECT_THAT(StatusText(status, kPath, format, kStartsAtLogin), HasSubstr("\"evil\\x1B[2Jtext\""));
}

// Every text of the report that a file or the system gives, DEL included.
TEST(StatusReport, TextShowsControlCharactersOfEveryTextItShowsAsEscapes) {
  struct Case {
    const char* name;
    std::string settings_path;
    std::string program;
    AutostartState login;
    const char* shown;
    // Why the first start of the next day cannot start its launch, as the
    // check gave it; nothing: it can.
    std::optional<std::string> cannot_start = std::nullopt;
  };
  const AutostartState other{LoginStart::kOther, "/a\x1b.desktop", "/b\x7f", ""};
  const std::vector<Case> cases = {
      {"DEL in a program", kPath, "rub\x7fout", kStartsAtLogin, "\"rub\\x7Fout\""},
      {"the settings path", "/tmp/\x1b[2J/tolvane-loader.ini", "a", kStartsAtLogin,
       "Settings file: /tmp/\\x1B[2J/tolvane-loader.ini\n"},
      {"the entry of the start at login",
       kPath,
       "a",
       {LoginStart::kOn, "/home/\x1b]0;x\x07/a.desktop", "/b", ""},
       "Start at login: on, from /home/\\x1B]0;x\\x07/a.desktop\n"},
      {"another program's entry", kPath, "a", other,
       "Start at login: off for this launcher: /a\\x1B.desktop starts \"/b\\x7F\"\n"},
      {"why the place cannot be reached",
       kPath,
       "a",
       {LoginStart::kUnknown, "", "", "bad\rline"},
       "Start at login: unknown (bad\\x0Dline)\n"},
      {"the program a reason names, which the file gives", kPath, "a", kStartsAtLogin,
       "): commands are opened whole: arguments are not supported (the program "
       "\"/opt/\\x1B[2Jtool\" alone would start)\n",
       "commands are opened whole: arguments are not supported (the program \"/opt/\x1b[2Jtool\" "
       "alone would start)"},
  };
  DateFormatSettings format;
  for (const Case& row : cases) {
    RotationStatus status = LaunchedToday();
    status.programs[0] = row.program;
    status.next_day_first_start.launches[0].cannot_start = row.cannot_start;
    const std::string text = StatusText(status, row.settings_path, format, row.login);
    EXPECT_THAT(text, HasSubstr(row.shown)) << row.name;
    for (char c : text) {
      EXPECT_TRUE(c == '\n' || (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f))
          << row.name << ": " << text;
    }
  }
}

TEST(StatusReport, JsonIsOneStableObject) {
  DateFormatSettings format;
  EXPECT_EQ(StatusJson(LaunchedToday(), kPath, format, kStartsAtLogin),
            "{\"settings_file\":\"/opt/tolvane/tolvane-loader.ini\",\"setup_due\":false,"
            "\"programs\":[\"/usr/bin/mail\",\"notes.txt\",\"\"],\"highest_slot_index\":2,"
            "\"slot_index\":1,\"today_program\":\"/usr/bin/mail\",\"next_launch_date\":"
            "\"12/23/26\",\"today\":\"12/22/26\",\"next_start\":{\"launches\":[\"/usr/bin/mail\"],"
            "\"cannot_start\":[null],\"opens_setup\":false,\"ends_by_itself\":true,"
            "\"write_error\":null},\"next_day_first_start\":{\"launches\":[\"notes.txt\"],"
            "\"cannot_start\":[null],\"opens_setup\":false,\"ends_by_itself\":true,"
            "\"write_error\":null},\"interrupted_write\":false,"
            "\"start_at_login\":{\"on\":true,\"entry\":"
            "\"/home/me/.config/autostart/tolvane-loader.desktop\","
            "\"starts\":\"/opt/tolvane/tolvane-loader\"}}\n");
  std::string due = StatusJson(SetupDue(), kPath, format, kStartsAtLogin);
  EXPECT_THAT(due, HasSubstr("\"setup_due\":true"));
  EXPECT_THAT(due, HasSubstr("\"next_launch_date\":null"));
}

TEST(StatusReport, JsonListsNoEmptyLaunchAndGivesWhyALaunchCannotStart) {
  DateFormatSettings format;
  RotationStatus status = LaunchedToday();
  status.next_start.launches = {Launch("", ForecastLaunch::Source::kTodaysProgram)};
  status.next_day_first_start.launches[0].cannot_start = "no such file";
  std::string json = StatusJson(status, kPath, format, kStartsAtLogin);
  EXPECT_THAT(json, HasSubstr("\"next_start\":{\"launches\":[],\"cannot_start\":[],"));
  EXPECT_THAT(json, HasSubstr("\"launches\":[\"notes.txt\"],\"cannot_start\":[\"no such file\"]"));
}

// The repeat on a day whose setup was cancelled: it hands on today's
// program and then opens the New User window, which keeps the start up.
TEST(StatusReport, JsonOfAStartThatLaunchesAndThenOpensTheSetupSaysBoth) {
  DateFormatSettings format;
  RotationStatus status = SetupDue();
  status.today_program = "/usr/bin/mail";
  status.next_start = {
      {Launch("/usr/bin/mail", ForecastLaunch::Source::kTodaysProgram)}, true, false};
  EXPECT_THAT(StatusJson(status, kPath, format, kStartsAtLogin),
              HasSubstr("\"next_start\":{\"launches\":[\"/usr/bin/mail\"],\"cannot_start\":[null],"
                        "\"opens_setup\":true,\"ends_by_itself\":false,\"write_error\":null}"));
}

// A settings file that cannot be written: each start that a refused write
// stops says so, with what it did before, and one line tells the file.
struct RefusedRow {
  const char* name;
  StartForecast next_start;
  StartForecast next_day_first_start;
  const char* next_start_line;
  const char* file_line;  // nullptr: none
  const char* next_start_json;
};

StartForecast Stopped(std::vector<ForecastLaunch> launches) {
  StartForecast start{std::move(launches), false, false, false};
  start.write_error = std::string("Unable to write to ") + kPath;
  return start;
}

const StartForecast kRepeatsMail = {
    {Launch("/usr/bin/mail", ForecastLaunch::Source::kTodaysProgram)}, false, true};

const std::vector<RefusedRow> kRefusedRows = {
    {"stops before anything", Stopped({}), Stopped({}),
     "Next start: stops at the error box \"Unable to write to /opt/tolvane/tolvane-loader.ini.\"; "
     "the Loading window stays up until it is closed\n",
     "The settings file cannot be written: the next start stops at the error box \"Unable to "
     "write to /opt/tolvane/tolvane-loader.ini.\".\n",
     "\"next_start\":{\"launches\":[],\"cannot_start\":[],\"opens_setup\":false,"
     "\"ends_by_itself\":false,\"write_error\":\"Unable to write to "
     "/opt/tolvane/tolvane-loader.ini.\"}"},
    {"a repeat, then the refused write",
     Stopped({Launch("/usr/bin/mail", ForecastLaunch::Source::kTodaysProgram)}), Stopped({}),
     "Next start: starts \"/usr/bin/mail\" again (today's program), then stops at the error box "
     "\"Unable to write to /opt/tolvane/tolvane-loader.ini.\"; the Loading window stays up until "
     "it is closed\n",
     "The settings file cannot be written: the next start stops at the error box \"Unable to "
     "write to /opt/tolvane/tolvane-loader.ini.\".\n",
     "\"next_start\":{\"launches\":[\"/usr/bin/mail\"],\"cannot_start\":[null],"
     "\"opens_setup\":false,\"ends_by_itself\":false,\"write_error\":\"Unable to write to "
     "/opt/tolvane/tolvane-loader.ini.\"}"},
    {"a repeat that asked to end, then the refused write",
     [] {
       StartForecast start =
           Stopped({Launch("/usr/bin/mail", ForecastLaunch::Source::kTodaysProgram)});
       start.ends_by_itself = true;
       return start;
     }(),
     Stopped({}),
     "Next start: starts \"/usr/bin/mail\" again (today's program), then stops at the error box "
     "\"Unable to write to /opt/tolvane/tolvane-loader.ini.\" and ends once it is answered\n",
     "The settings file cannot be written: the next start stops at the error box \"Unable to "
     "write to /opt/tolvane/tolvane-loader.ini.\".\n",
     "\"next_start\":{\"launches\":[\"/usr/bin/mail\"],\"cannot_start\":[null],"
     "\"opens_setup\":false,\"ends_by_itself\":true,\"write_error\":\"Unable to write to "
     "/opt/tolvane/tolvane-loader.ini.\"}"},
    {"a repeat that writes nothing, the next day stopped", kRepeatsMail, Stopped({}),
     "Next start: starts \"/usr/bin/mail\" again (today's program)\n",
     "The settings file cannot be written: the first start of the next day stops at the error "
     "box \"Unable to write to /opt/tolvane/tolvane-loader.ini.\".\n",
     "\"next_start\":{\"launches\":[\"/usr/bin/mail\"],\"cannot_start\":[null],"
     "\"opens_setup\":false,\"ends_by_itself\":true,\"write_error\":null}"},
    {"every write goes through", kRepeatsMail, kRepeatsMail,
     "Next start: starts \"/usr/bin/mail\" again (today's program)\n", nullptr,
     "\"write_error\":null}"},
};

TEST(StatusReport, AStartThatARefusedWriteStopsIsToldWithItsErrorBox) {
  DateFormatSettings format;
  for (const RefusedRow& row : kRefusedRows) {
    RotationStatus status = LaunchedToday();
    status.next_start = row.next_start;
    status.next_day_first_start = row.next_day_first_start;
    std::string text = StatusText(status, kPath, format, kStartsAtLogin);
    EXPECT_THAT(text, HasSubstr(row.next_start_line)) << row.name;
    if (row.file_line) {
      EXPECT_THAT(text, HasSubstr(row.file_line)) << row.name;
    } else {
      EXPECT_THAT(text, Not(HasSubstr("cannot be written"))) << row.name;
    }
    EXPECT_THAT(StatusJson(status, kPath, format, kStartsAtLogin), HasSubstr(row.next_start_json))
        << row.name;
  }
}

// A write that a kill cut off: the report says that the next start
// completes it, in a line and a key of its own.
TEST(StatusReport, AnInterruptedWriteIsToldInTheTextAndTheJson) {
  DateFormatSettings format;
  RotationStatus status = LaunchedToday();
  EXPECT_THAT(StatusText(status, kPath, format, kStartsAtLogin), Not(HasSubstr("interrupted")));
  status.interrupted_write = true;
  EXPECT_THAT(StatusText(status, kPath, format, kStartsAtLogin),
              HasSubstr("\nAn interrupted write will be completed at the next start.\n"));
  EXPECT_THAT(StatusJson(status, kPath, format, kStartsAtLogin),
              HasSubstr(",\"interrupted_write\":true,"));
}

TEST(StatusReport, JsonEscapesQuotesControlsAndBytesThatAreNoUtf8) {
  DateFormatSettings format;
  RotationStatus status = LaunchedToday();
  status.today_program =
      "a\"b\\c\td\xc3\xa9"
      "e\xff"
      "f\xed\xa0\x80\x01\x1f";
  EXPECT_THAT(StatusJson(status, kPath, format, kStartsAtLogin),
              HasSubstr("\"today_program\":\"a\\\"b\\\\c\\u0009d\xc3\xa9"
                        "e\xef\xbf\xbd"
                        "f\xef\xbf\xbd\\u0001\\u001f\""));
}

// What the start at login line and key say in each state.
struct LoginStartCase {
  AutostartState state;
  const char* line;
  const char* json;
};

const std::vector<LoginStartCase> kLoginStartCases = {
    {kStartsAtLogin, "on, from /home/me/.config/autostart/tolvane-loader.desktop",
     "{\"on\":true,\"entry\":\"/home/me/.config/autostart/tolvane-loader.desktop\","
     "\"starts\":\"/opt/tolvane/tolvane-loader\"}"},
    {{LoginStart::kOff, "/home/me/.config/autostart/tolvane-loader.desktop", "", ""},
     "off (--autostart on turns it on)",
     "{\"on\":false,\"entry\":null,\"starts\":null}"},
    {{LoginStart::kSwitchedOff, "/a/tolvane-loader.desktop", "/opt/tolvane/tolvane-loader", ""},
     "off, switched off in /a/tolvane-loader.desktop (--autostart on turns it on)",
     "{\"on\":false,\"entry\":\"/a/tolvane-loader.desktop\","
     "\"starts\":\"/opt/tolvane/tolvane-loader\"}"},
    {{LoginStart::kOther, "/a/tolvane-loader.desktop", "/usr/bin/other\x1b", ""},
     "off for this launcher: /a/tolvane-loader.desktop starts \"/usr/bin/other\\x1B\"",
     "{\"on\":false,\"entry\":\"/a/tolvane-loader.desktop\","
     "\"starts\":\"/usr/bin/other\\u001b\"}"},
    {{LoginStart::kOther, "/a/tolvane-loader.desktop", "", ""},
     "off for this launcher: /a/tolvane-loader.desktop starts no program",
     "{\"on\":false,\"entry\":\"/a/tolvane-loader.desktop\",\"starts\":\"\"}"},
    {{LoginStart::kUnknown, "", "", "neither XDG_CONFIG_HOME nor HOME names a folder"},
     "unknown (neither XDG_CONFIG_HOME nor HOME names a folder)",
     "{\"on\":false,\"entry\":null,\"starts\":null}"},
};

TEST(StatusReport, StartAtLoginIsOneLineAndOneKeyInEachState) {
  DateFormatSettings format;
  for (const LoginStartCase& row : kLoginStartCases) {
    std::string text = StatusText(LaunchedToday(), kPath, format, row.state);
    EXPECT_THAT(text, HasSubstr("\nStart at login: " + std::string(row.line) + "\n")) << row.line;
    std::string json = StatusJson(LaunchedToday(), kPath, format, row.state);
    EXPECT_THAT(json, HasSubstr(",\"start_at_login\":" + std::string(row.json) + "}\n"))
        << row.line;
  }
}

// ------------------------------------------- files, as the text words them

struct Value {
  const char* section;
  const char* key;
  const char* value;
};

struct WordingCase {
  const char* name;
  std::vector<Value> file;
  // The lines after "Settings file:", "Today's program:" left out.
  std::vector<std::string> lines;
};

const std::vector<Value> kPrograms = {{"Programs", "Total", "2"},
                                      {"Programs", "0", "alpha"},
                                      {"Programs", "1", "beta"},
                                      {"Programs", "2", "broken gamma"}};

std::vector<Value> With(std::vector<Value> values) {
  values.insert(values.end(), kPrograms.begin(), kPrograms.end());
  return values;
}

const std::vector<std::string> kList = {"Programs, in rotation order:", "  1. \"alpha\"",
                                        "  2. \"beta\"  <- next in rotation",
                                        "  3. \"broken gamma\""};

std::vector<std::string> Listed(std::vector<std::string> after) {
  std::vector<std::string> lines = kList;
  lines.insert(lines.end(), after.begin(), after.end());
  return lines;
}

const std::vector<WordingCase> kWordings = {
    {"no file",
     {},
     {"Setup is still due: no programs have been chosen yet.",
      "Next launch date: none (no rotation launch while setup is due)",
      "Next start: opens the New User window (setup is still due)",
      "First start of the next day, after it: opens the New User window (setup is still due)"}},
    {"the day of the setup, after OK",
     With({{"First", "First", "No"}, {"Next", "Program", "1"}, {"Next", "Date", "12/23/26"}}),
     Listed({"Next launch date: 12/23/26 (tomorrow: the next rotation launch is the first start "
             "of the next day)",
             "Next start: starts nothing: it repeats today's program, which is none",
             "First start of the next day, after it: starts \"beta\" (program 2 in rotation)"})},
    {"launched today",
     With({{"First", "First", "No"},
           {"Next", "Program", "1"},
           {"Next", "Date", "12/23/26"},
           {"today", "program", "alpha"}}),
     Listed({"Next launch date: 12/23/26 (tomorrow: the next rotation launch is the first start "
             "of the next day)",
             "Next start: starts \"alpha\" again (today's program)",
             "First start of the next day, after it: starts \"beta\" (program 2 in rotation)"})},
    {"due today, then a command that cannot start",
     With({{"First", "First", "No"}, {"Next", "Program", "1"}, {"Next", "Date", "12/22/26"}}),
     Listed({"Next launch date: 12/22/26 (today: the next start makes the day's rotation launch)",
             "Next start: starts \"beta\" (program 2 in rotation)",
             "First start of the next day, after it: cannot start \"broken gamma\" (program 3 in "
             "rotation): no such file"})},
    {"a stale date",
     With({{"First", "First", "No"}, {"Next", "Program", "1"}, {"Next", "Date", "12/1/26"}}),
     Listed({"Next launch date: 12/1/26 (neither today nor tomorrow: the next start sets it to "
             "today and makes the day's rotation launch)",
             "Next start: starts \"beta\" (program 2 in rotation)",
             "First start of the next day, after it: cannot start \"broken gamma\" (program 3 in "
             "rotation): no such file"})},
    {"no date", With({{"First", "First", "No"}, {"Next", "Program", "1"}}),
     Listed({"Next launch date: none (the next start makes the day's rotation launch)",
             "Next start: starts \"beta\" (program 2 in rotation)",
             "First start of the next day, after it: cannot start \"broken gamma\" (program 3 in "
             "rotation): no such file"})},
    {"programs saved, the flag set back to Yes by hand",
     With({{"First", "First", "Yes"}, {"Next", "Program", "1"}, {"Next", "Date", "12/22/26"}}),
     [] {
       std::vector<std::string> lines = {
           "Setup is still due: until it is done, the rotation launches none of these."};
       for (const std::string& line :
            Listed({"Next launch date: 12/22/26 (today: no rotation launch while setup is due)",
                    "Next start: opens the New User window (setup is still due)",
                    "First start of the next day, after it: opens the New User window (setup is "
                    "still due)"})) {
         lines.push_back(line);
       }
       return lines;
     }()},
    {"setup cancelled today",
     {{"Next", "Date", "12/23/26"}, {"today", "program", "alpha"}},
     {"Setup is still due: no programs have been chosen yet.",
      "Next launch date: 12/23/26 (tomorrow: no rotation launch while setup is due)",
      "Next start: starts \"alpha\" again (today's program), then opens the New User window "
      "(setup is still due)",
      "First start of the next day, after it: opens the New User window (setup is still due)"}},
    {"an empty slot and a slot outside the list",
     {{"First", "First", "No"},
      {"Programs", "Total", "0"},
      {"Next", "Program", "0"},
      {"Next", "Date", "12/22/26"}},
     {"Programs, in rotation order:", "  1. \"\"  <- next in rotation",
      "Next launch date: 12/22/26 (today: the next start makes the day's rotation launch)",
      "Next start: starts nothing: program 1 in rotation is empty",
      "First start of the next day, after it: starts nothing: program 1 in rotation is empty"}},
    {"a slot below the list",
     {{"First", "First", "No"},
      {"Programs", "Total", "-1"},
      {"Next", "Program", "-3"},
      {"Next", "Date", "12/22/26"}},
     {"Programs, in rotation order:", "  none (the highest slot index is -1)",
      "Next launch date: 12/22/26 (today: the next start makes the day's rotation launch)",
      "Next start: starts nothing: slot -3 in rotation is empty",
      "First start of the next day, after it: starts nothing: slot -2 in rotation is empty"}},
};

std::optional<std::string> TestCheck(const std::string& text) {
  if (text.rfind("broken", 0) == 0) return "no such file";
  return std::nullopt;
}

class StatusWording : public ::testing::TestWithParam<WordingCase> {};

TEST_P(StatusWording, EachCaseIsWordedFromWhatTheStartsDo) {
  MemoryProfileStore store;
  for (const Value& value : GetParam().file)
    store.Set(kPath, value.section, value.key, value.value);
  DateFormatSettings format;
  FakeClock clock({2026, 12, 22});
  const SettingsContext context{store, format, clock};
  std::string text =
      StatusText(ReadRotationStatus(kPath, context, TestCheck), kPath, format, kStartsAtLogin);

  std::vector<std::string> lines;
  for (size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
    std::string line = text.substr(at, end - at);
    if (line.rfind("Settings file: ", 0) != 0 && line.rfind("Today's program: ", 0) != 0 &&
        line.rfind("Start at login: ", 0) != 0) {
      lines.push_back(line);
    }
  }
  EXPECT_EQ(lines, GetParam().lines) << GetParam().name << "\n" << text;
}

INSTANTIATE_TEST_SUITE_P(Files, StatusWording, ::testing::ValuesIn(kWordings));

}  // namespace
