#include "base/ascii_case.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct CharCase {
  char c;
  char lower;
  char upper;
};

const CharCase kChars[] = {
    // The edges of both letter ranges.
    {'A', 'a', 'A'},
    {'Z', 'z', 'Z'},
    {'a', 'a', 'A'},
    {'z', 'z', 'Z'},
    // Their neighbours, some one bit away from a letter.
    {'@', '@', '@'},
    {'[', '[', '['},
    {'`', '`', '`'},
    {'{', '{', '{'},
    {'0', '0', '0'},
    {'\0', '\0', '\0'},
    // Latin-1 capital and small A with diaeresis, and the highest byte.
    {'\xC4', '\xC4', '\xC4'},
    {'\xE4', '\xE4', '\xE4'},
    {'\xFF', '\xFF', '\xFF'},
};

TEST(AsciiCaseTest, FoldsOnlyTheAsciiLetters) {
  for (const CharCase& row : kChars) {
    EXPECT_EQ(AsciiLower(row.c), row.lower) << static_cast<int>(row.c);
    EXPECT_EQ(AsciiUpper(row.c), row.upper) << static_cast<int>(row.c);
  }
}

TEST(AsciiCaseTest, FoldsWholeTexts) {
  EXPECT_EQ(AsciiLowerCase("Tolvane-Loader.EXE"), "tolvane-loader.exe");
  EXPECT_EQ(AsciiUpperCase("TfrmNewUser"), "TFRMNEWUSER");
  EXPECT_EQ(AsciiLowerCase("\xC4RGER"), "\xC4rger");
  EXPECT_EQ(AsciiUpperCase(std::string("a\0b", 3)), std::string("A\0B", 3));
  EXPECT_EQ(AsciiLowerCase(""), "");
}

struct EqualCase {
  std::string a;
  std::string b;
  bool equal;
};

TEST(AsciiCaseTest, EqualIgnoringCase) {
  const EqualCase cases[] = {
      {"Programs", "PROGRAMS", true},
      {"today", "Today", true},
      {"", "", true},
      {"Next", "Nex", false},  // a prefix is not the same name
      {"Nex", "Next", false},
      {"[", "{", false},  // one bit apart, like a letter and its other case
      {"@", "`", false},
      {"\xC4", "\xE4", false},
      {std::string("a\0b", 3), std::string("A\0B", 3), true},
      {std::string("a\0b", 3), "a", false},
  };
  for (const EqualCase& row : cases) {
    EXPECT_EQ(AsciiEqualIgnoringCase(row.a, row.b), row.equal) << row.a << " / " << row.b;
  }
}

}  // namespace
