#include "app/status_report.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr const char* kPath = "/opt/tolvane/tolvane-loader.ini";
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
  EXPECT_EQ(StatusText(LaunchedToday(), kPath, format),
            "Settings file: /opt/tolvane/tolvane-loader.ini\n"
            "Programs, in rotation order:\n"
            "  1. \"/usr/bin/mail\"\n"
            "  2. \"notes.txt\"  <- next in rotation\n"
            "  3. \"\"\n"
            "Today's program: \"/usr/bin/mail\"\n"
            "Next launch date: 12/23/26 (tomorrow: today's program has been launched)\n"
            "Next start: starts \"/usr/bin/mail\"\n"
            "First start of the next day, after it: starts \"notes.txt\"\n");
}

TEST(StatusReport, TextSaysWhenSetupIsStillDue) {
  DateFormatSettings format;
  std::string text = StatusText(SetupDue(), kPath, format);
  EXPECT_THAT(text, HasSubstr("Setup is still due"));
  EXPECT_THAT(text, HasSubstr("Next launch date: none (the next start takes it as today)"));
  EXPECT_THAT(text, HasSubstr("Next start: opens the New User window (setup is still due)"));
  EXPECT_THAT(text, Not(HasSubstr("rotation order")));
}

TEST(StatusReport, TextShowsControlCharactersOfAHandEditedFileAsEscapes) {
  DateFormatSettings format;
  RotationStatus status = LaunchedToday();
  status.programs[0] = "evil\x1b[2Jtext";
  EXPECT_THAT(StatusText(status, kPath, format), HasSubstr("\"evil\\x1B[2Jtext\""));
}

TEST(StatusReport, JsonIsOneStableObject) {
  DateFormatSettings format;
  EXPECT_EQ(StatusJson(LaunchedToday(), kPath, format),
            "{\"settings_file\":\"/opt/tolvane/tolvane-loader.ini\",\"setup_due\":false,"
            "\"programs\":[\"/usr/bin/mail\",\"notes.txt\",\"\"],\"highest_slot_index\":2,"
            "\"slot_index\":1,\"today_program\":\"/usr/bin/mail\",\"next_launch_date\":"
            "\"12/23/26\",\"today\":\"12/22/26\",\"next_start\":{\"launches\":[\"/usr/bin/mail\"],"
            "\"opens_setup\":false,\"ends_by_itself\":true},\"next_day_first_start\":{"
            "\"launches\":[\"notes.txt\"],\"opens_setup\":false,\"ends_by_itself\":true},"
            "\"interrupted_write\":false}\n");
  std::string due = StatusJson(SetupDue(), kPath, format);
  EXPECT_THAT(due, HasSubstr("\"setup_due\":true"));
  EXPECT_THAT(due, HasSubstr("\"next_launch_date\":null"));
}

// A write that a kill cut off: the report says that the next start
// completes it, in its last line and in its own key.
TEST(StatusReport, AnInterruptedWriteIsToldInTheTextAndTheJson) {
  DateFormatSettings format;
  RotationStatus status = LaunchedToday();
  EXPECT_THAT(StatusText(status, kPath, format), Not(HasSubstr("interrupted")));
  status.interrupted_write = true;
  EXPECT_THAT(StatusText(status, kPath, format),
              EndsWith("\nAn interrupted write will be completed at the next start.\n"));
  EXPECT_THAT(StatusJson(status, kPath, format), EndsWith(",\"interrupted_write\":true}\n"));
}

TEST(StatusReport, JsonEscapesQuotesControlsAndBytesThatAreNoUtf8) {
  DateFormatSettings format;
  RotationStatus status = LaunchedToday();
  status.today_program =
      "a\"b\\c\td\xc3\xa9"
      "e\xff"
      "f\xed\xa0\x80";
  EXPECT_THAT(StatusJson(status, kPath, format),
              HasSubstr("\"today_program\":\"a\\\"b\\\\c\\u0009d\xc3\xa9"
                        "e\\ufffdf\\ufffd\\ufffd\\ufffd\""));
}

}  // namespace
