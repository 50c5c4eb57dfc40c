#include "app/status_report.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

constexpr const char* kPath = "/opt/tolvane/tolvane-loader.ini";
const AutostartState kStartsAtLogin{LoginStart::kOn,
                                    "/home/me/.config/autostart/tolvane-loader.desktop",
                                    "/opt/tolvane/tolvane-loader", ""};
constexpr DayNumber kToday = 46378;  // 22 December 2026: "12/22/26" in the default format

RotationStatus LaunchedToday() {
  RotationStatus status;
  status.programs = {"/usr/bin/mail", "notes.txt", ""};
  status.highest_slot = 2;
  status.slot_index = 1;
  status.today_program = "/usr/bin/mail";
  status.today = kToday;
  status.next_date = kToday + 1;
  status.next_start = {{"/usr/bin/mail"}, false, true};
  status.next_day_first_start = {{"notes.txt"}, false, true};
  return status;
}

RotationStatus SetupDue() {
  RotationStatus status;
  status.programs = std::vector<std::string>(5, "");
  status.highest_slot = 5;
  status.today = kToday;
  status.next_start = {{}, true, false};
  status.next_day_first_start = {{}, true, false};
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
            "Next launch date: 12/23/26 (tomorrow: today's program has been launched)\n"
            "Next start: starts \"/usr/bin/mail\"\n"
            "First start of the next day, after it: starts \"notes.txt\"\n"
            "Start at login: on, from /home/me/.config/autostart/tolvane-loader.desktop\n");
}

TEST(StatusReport, TextSaysWhenSetupIsStillDue) {
  DateFormatSettings format;
  std::string text = StatusText(SetupDue(), kPath, format, kStartsAtLogin);
  EXPECT_THAT(text, HasSubstr("Setup is still due"));
  EXPECT_THAT(text, HasSubstr("Next launch date: none (the next start takes it as today)"));
  EXPECT_THAT(text, HasSubstr("Next start: opens the New User window (setup is still due)"));
  EXPECT_THAT(text, Not(HasSubstr("rotation order")));
}

TEST(StatusReport, TextShowsControlCharactersOfAHandEditedFileAsEscapes) {
  DateFormatSettings format;
  RotationStatus status = LaunchedToday();
  status.programs[0] = "evil\x1b[2Jtext";
  EXPECT_THAT(StatusText(status, kPath, format, kStartsAtLogin), HasSubstr("\"evil\\x1B[2Jtext\""));
}

TEST(StatusReport, JsonIsOneStableObject) {
  DateFormatSettings format;
  EXPECT_EQ(StatusJson(LaunchedToday(), kPath, format, kStartsAtLogin),
            "{\"settings_file\":\"/opt/tolvane/tolvane-loader.ini\",\"setup_due\":false,"
            "\"programs\":[\"/usr/bin/mail\",\"notes.txt\",\"\"],\"highest_slot_index\":2,"
            "\"slot_index\":1,\"today_program\":\"/usr/bin/mail\",\"next_launch_date\":"
            "\"12/23/26\",\"today\":\"12/22/26\",\"next_start\":{\"launches\":[\"/usr/bin/mail\"],"
            "\"opens_setup\":false,\"ends_by_itself\":true},\"next_day_first_start\":{"
            "\"launches\":[\"notes.txt\"],\"opens_setup\":false,\"ends_by_itself\":true},"
            "\"start_at_login\":{\"on\":true,\"entry\":"
            "\"/home/me/.config/autostart/tolvane-loader.desktop\","
            "\"starts\":\"/opt/tolvane/tolvane-loader\"}}\n");
  std::string due = StatusJson(SetupDue(), kPath, format, kStartsAtLogin);
  EXPECT_THAT(due, HasSubstr("\"setup_due\":true"));
  EXPECT_THAT(due, HasSubstr("\"next_launch_date\":null"));
}

TEST(StatusReport, JsonEscapesQuotesControlsAndBytesThatAreNoUtf8) {
  DateFormatSettings format;
  RotationStatus status = LaunchedToday();
  status.today_program =
      "a\"b\\c\td\xc3\xa9"
      "e\xff"
      "f\xed\xa0\x80";
  EXPECT_THAT(StatusJson(status, kPath, format, kStartsAtLogin),
              HasSubstr("\"today_program\":\"a\\\"b\\\\c\\u0009d\xc3\xa9"
                        "e\\ufffdf\\ufffd\\ufffd\\ufffd\""));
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

}  // namespace
