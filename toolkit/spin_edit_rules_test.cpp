/*
 * Checks the spin edit rules with tables of cases, each failure message quoting the input. Steps
 * and leaving use the range 1..5 and reading uses the fallback 1, so a result of 1 may be a
 * default, a bound or a plain value.
 */
#include "toolkit/spin_edit_rules.h"

#include <gtest/gtest.h>

namespace {

TEST(SpinEditRulesTest, TypedCharacters) {
  struct Case {
    const char* character;
    const char* separator;
    bool accepted;
  };
  // The two-byte letter fails on its size, while the two-byte separator passes because it equals
  // the separator given.
  const Case cases[] = {
      {"0", ".", true},
      {"9", ".", true},
      {"+", ".", true},
      {"-", ".", true},
      {".", ".", true},
      {",", ".", false},
      {",", ",", true},
      {".", ",", false},
      {"\b", ".", true},    // Backspace
      {"\x16", ".", true},  // Ctrl+V
      {"\x1b", ".", true},  // Esc changes nothing, without a beep
      {"\r", ".", false},   // Enter
      {" ", ".", false},
      {"a", ".", false},
      {"$", ".", false},
      {"x", ".", false},
      {"\xc3\xa9", ".", false},        // a letter outside ASCII
      {"\xd9\xab", "\xd9\xab", true},  // a separator of more than one byte
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SpinAcceptsCharacter(c.character, c.separator), c.accepted)
        << "'" << c.character << "' with '" << c.separator << "'";
  }
}

TEST(SpinEditRulesTest, ReadingWithMinValueAsDefault) {
  struct Case {
    const char* text;
    int32_t value;
  };
  // A leading space, a minus sign and the prefixes "$" and "0x" are read; a trailing space, a
  // fraction or a number above 2147483647 gives the fallback.
  const Case cases[] = {
      {"3", 3},  {"7", 7},   {"0", 0},          {"-3", -3},
      {" 4", 4}, {"$5", 5},  {"0x2", 2},        {"", 1},
      {"-", 1},  {"+", 1},   {"2.", 1},         {"1.5", 1},
      {"4 ", 1}, {"abc", 1}, {"2147483648", 1}, {"2147483647", 2147483647},
  };
  for (const Case& c : cases) EXPECT_EQ(SpinValue(c.text, 1), c.value) << "'" << c.text << "'";
}

TEST(SpinEditRulesTest, StepsArePulledIntoRange) {
  struct Case {
    const char* text;
    int32_t delta;
    const char* result;
  };
  // The step is added before the pull into range: "9" down is 8, then "5", and "0" up is "1". An
  // empty text counts as 1, so down gives 0, pulled back to "1".
  const Case cases[] = {
      {"3", 1, "4"},
      {"3", -1, "2"},
      {"5", 1, "5"},
      {"1", -1, "1"},
      {"", 1, "2"},
      {"", -1, "1"},
      {"-", 1, "2"},
      {"9", 1, "5"},
      {"9", -1, "5"},
      {"0", 1, "1"},
      {"-7", -1, "1"},
      {"2147483647", 1, "5"},
      {"-2147483648", -1, "1"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SpinStepText(c.text, c.delta, 1, 5), c.result) << "'" << c.text << "' " << c.delta;
  }
}

TEST(SpinEditRulesTest, LeavingReplacesOnlyNumbersOutOfRange) {
  struct Case {
    const char* text;
    std::optional<std::string> replacement;
  };
  // The bound "5" itself counts as in range. Texts such as "" and "-" get no replacement, although
  // a step would start from 1 for them.
  const Case cases[] = {
      {"0", "1"},         {"-3", "1"},         {"9", "5"},
      {"$10", "5"},       {"3", std::nullopt}, {"5", std::nullopt},
      {"", std::nullopt}, {"-", std::nullopt}, {"x", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SpinTextOnLeave(c.text, 1, 5), c.replacement) << "'" << c.text << "'";
  }
}

}  // namespace
