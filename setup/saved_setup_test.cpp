/*
 * Runs ReadSavedSetup on a table of stored "Programs" sections and compares the count and all five
 * commands with the expected setup.
 */
#include "setup/saved_setup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings/date_format.h"
#include "settings/testing/fake_clock.h"
#include "settings/testing/memory_profile_store.h"

namespace {

const std::string kPath = "/opt/tools/tolvane-loader.ini";
// The five texts differ, so a mismatch shows which slot's default was used.
const SavedSetup kWindowsOwn{5, {"Program 1", "Program 2", "Program 3", "Program 4", "Program 5"}};

// In `programs_section`, "Total" is the highest slot index, one less than the count: "2" gives 3.
// Keys "0" to "4" are the slots.
struct SavedCase {
  const char* name;
  std::vector<std::pair<std::string, std::string>> programs_section;
  SavedSetup expected;
};

// Count and commands fall back independently: with "Total" at "0" and slot "3" saved, the count is
// 1 but the fourth command is still "old".
const std::vector<SavedCase> kCases = {
    {"nothing saved: the window's own", {}, kWindowsOwn},
    {"three saved",
     {{"Total", "2"}, {"0", "/usr/bin/a"}, {"1", "b"}, {"2", "c d"}},
     {3, {"/usr/bin/a", "b", "c d", "Program 4", "Program 5"}}},
    {"all five saved",
     {{"Total", "4"}, {"0", "a"}, {"1", "b"}, {"2", "c"}, {"3", "d"}, {"4", "e f"}},
     {5, {"a", "b", "c", "d", "e f"}}},
    {"slots of an earlier, longer setup are shown too",
     {{"Total", "0"}, {"0", "a"}, {"3", "old"}},
     {1, {"a", "Program 2", "Program 3", "old", "Program 5"}}},
    {"a slot saved empty stays empty",
     {{"Total", "1"}, {"0", ""}},
     {2, {"", "Program 2", "Program 3", "Program 4", "Program 5"}}},
    {"a highest slot beyond the window's five", {{"Total", "7"}}, kWindowsOwn},
    {"a negative highest slot", {{"Total", "-1"}}, kWindowsOwn},
    {"a highest slot that is no number", {{"Total", "two"}}, kWindowsOwn},
};

class SavedSetupTest : public ::testing::TestWithParam<SavedCase> {};

TEST_P(SavedSetupTest, ReadsTheSavedCountAndCommandsWithTheWindowsOwnWhereNoneAreSaved) {
  MemoryProfileStore store;
  DateFormatSettings format;
  FakeClock clock{{2026, 12, 22}};
  for (const auto& [key, value] : GetParam().programs_section) {
    store.Set(kPath, "Programs", key, value);
  }
  TIniFile ini(kPath, {store, format, clock});
  // GoogleTest numbers these cases, so the failure message adds the name.
  EXPECT_EQ(ReadSavedSetup(ini, kWindowsOwn), GetParam().expected) << GetParam().name;
  // Seeding through `store.Set` must not show up in `writes()`, or every seeded case would fail
  // here.
  EXPECT_TRUE(store.writes().empty());
}

INSTANTIATE_TEST_SUITE_P(Files, SavedSetupTest, ::testing::ValuesIn(kCases));

}  // namespace
