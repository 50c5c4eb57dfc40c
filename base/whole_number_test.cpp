/*
 * Runs ParseWholeNumber over a table of accepted and rejected texts, then checks WholeNumberText
 * against fixed texts and by reading its output back.
 */
#include "base/whole_number.h"

#include <gtest/gtest.h>

namespace {

struct Case {
  const char* text;
  // No value means that the text must be rejected.
  std::optional<int32_t> value;
};

// Limits come in pairs, the last accepted value and the first rejected one, for each sign and for
// hexadecimal.
const Case kCases[] = {
    {"7", 7},
    {"+7", 7},
    {"  7", 7},
    {"7 ", std::nullopt},  // nothing may follow the digits
    {"0x1A", 26},
    {"0X1a", 26},
    {"$1A", 26},
    {"x1A", 26},
    {"X1a", 26},
    {"-0x1A", std::nullopt},  // no sign before a prefix
    {"1A", std::nullopt},
    {"$FFFFFFFF", -1},
    {"xffffffff", -1},
    {"$80000000", INT32_MIN},
    {"$100000000", std::nullopt},
    {"2147483647", INT32_MAX},
    {"2147483648", std::nullopt},
    {"-2147483648", INT32_MIN},
    {"-2147483649", std::nullopt},
    {"0x", std::nullopt},
    {"", std::nullopt},
    {"   ", std::nullopt},
    {"-", std::nullopt},
    {"+", std::nullopt},
    {"1.5", std::nullopt},
    {"\t7", std::nullopt},  // only spaces are skipped
    {"000000000000000042", 42},
    {"-0", 0},
};

TEST(WholeNumberTest, ParsesByTheRule) {
  for (const Case& row : kCases) {
    // The text is added to the message because a failure would otherwise not tell which row it
    // was.
    EXPECT_EQ(ParseWholeNumber(row.text), row.value) << "text '" << row.text << "'";
  }
}

TEST(WholeNumberTest, WritesPlainDecimal) {
  EXPECT_EQ(WholeNumberText(-1), "-1");
  EXPECT_EQ(WholeNumberText(0), "0");
  EXPECT_EQ(WholeNumberText(INT32_MIN), "-2147483648");
  // Whatever is written must read back as the same value, including both ends of the range.
  for (int32_t value : {INT32_MIN, -26, 0, 4, INT32_MAX}) {
    EXPECT_EQ(ParseWholeNumber(WholeNumberText(value)), value);
  }
}

}  // namespace
