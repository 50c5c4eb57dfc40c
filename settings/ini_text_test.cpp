#include "settings/ini_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <random>
#include <string>

using namespace std::string_literals;

namespace {

std::optional<std::string> Find(std::string_view text, std::string_view section,
                                std::string_view key) {
  return FindIniValue(text, section, key);
}

std::string With(std::string_view text, std::string_view section, std::string_view key,
                 std::string_view value) {
  std::optional<std::string> result = WithIniValue(text, section, key, value);
  EXPECT_TRUE(result.has_value());
  return result.value_or("<refused>");
}

// ---------------------------------------------------------------- reading

TEST(IniTextRead, FindsAValueInItsSection) {
  std::string text = "[First]\nFirst=No\n[Next]\nDate=1/2/03\nProgram=1\n";
  EXPECT_EQ(Find(text, "First", "First"), "No");
  EXPECT_EQ(Find(text, "Next", "Date"), "1/2/03");
  EXPECT_EQ(Find(text, "Next", "Program"), "1");
}

TEST(IniTextRead, MissingTextSectionOrKeyIsNothing) {
  EXPECT_EQ(Find("", "First", "First"), std::nullopt);
  EXPECT_EQ(Find("[Next]\nDate=1\n", "First", "First"), std::nullopt);
  EXPECT_EQ(Find("[First]\nOther=1\n", "First", "First"), std::nullopt);
  // A key of another section is not this section's.
  EXPECT_EQ(Find("[Next]\nFirst=No\n[First]\n", "First", "First"), std::nullopt);
}

TEST(IniTextRead, EmptyValueIsNotAMissingKey) {
  EXPECT_EQ(Find("[Programs]\n0=\n", "Programs", "0"), "");
  EXPECT_EQ(Find("[Programs]\n0=   \n", "Programs", "0"), "");
  EXPECT_EQ(Find("[Programs]\n0=\"\"\n", "Programs", "0"), "");
}

TEST(IniTextRead, LineWithoutEqualsIsAKeyWithoutValue) {
  EXPECT_EQ(Find("[A]\nx\n", "A", "x"), std::nullopt);
  // ... and it is the first line of that name, so it hides a later one.
  EXPECT_EQ(Find("[A]\nx\nx=5\n", "A", "x"), std::nullopt);
}

TEST(IniTextRead, BlanksAroundEverythingAreIgnored) {
  EXPECT_EQ(Find("  [First]  \n  First  =  No  \n", "First", "First"), "No");
  EXPECT_EQ(Find("[ First ]\nFirst=No\n", "First", "First"), "No");
  EXPECT_EQ(Find("[\tNext\t]\n\tDate\t=\t1/2/03\t\n", "Next", "Date"), "1/2/03");
  // Blanks inside a name or value stay.
  EXPECT_EQ(Find("[Two Words]\nmy key = a  b \n", "Two Words", "my key"), "a  b");
  EXPECT_EQ(Find("[Two Words]\nx=1\n", "Two  Words", "x"), std::nullopt);
  // The caller's names are taken without surrounding blanks too.
  EXPECT_EQ(Find("[First]\nFirst=No\n", " First ", "\tFirst "), "No");
  // Vertical tab, form feed, CR and ^Z count as blanks; 0xA0 does not.
  EXPECT_EQ(Find("[A]\nx=\v\f1\x1a\r\n", "A", "x"), "1");
  EXPECT_EQ(Find("[B]\nx=2\n\t\v\f\x1a [A]\nx=1\n", "A", "x"), "1");
  EXPECT_EQ(Find("[B]\nx=2\n\xA0[A]\nx=1\n", "A", "x"), std::nullopt);
  EXPECT_EQ(Find("[A]\nx=1\xA0\n", "A", "x"), "1\xA0");
}

TEST(IniTextRead, OnePairOfMatchingQuotesIsRemoved) {
  std::string text =
      "[A]\n"
      "double=\"No\"\n"
      "single='x'\n"
      "inner=\" a b \"\n"
      "mixed=\"y'\n"
      "open=\"ab\n"
      "lone=\"\n"
      "empty=''\n"
      "triple=\"\"\"\n"
      "middle=\"a\"b\"\n"
      "padded=   \"ab\"   \n"
      "notouter=a\"b\"\n";
  EXPECT_EQ(Find(text, "A", "double"), "No");
  EXPECT_EQ(Find(text, "A", "single"), "x");
  EXPECT_EQ(Find(text, "A", "inner"), " a b ");
  EXPECT_EQ(Find(text, "A", "mixed"), "\"y'");
  EXPECT_EQ(Find(text, "A", "open"), "\"ab");
  EXPECT_EQ(Find(text, "A", "lone"), "\"");
  EXPECT_EQ(Find(text, "A", "empty"), "");
  EXPECT_EQ(Find(text, "A", "triple"), "\"");
  EXPECT_EQ(Find(text, "A", "middle"), "a\"b");
  EXPECT_EQ(Find(text, "A", "padded"), "ab");
  EXPECT_EQ(Find(text, "A", "notouter"), "a\"b\"");
}

TEST(IniTextRead, NamesIgnoreAsciiCaseOnly) {
  EXPECT_EQ(Find("[first]\nFIRST=No\n", "First", "First"), "No");
  EXPECT_EQ(Find("[TODAY]\nProgram=p\n", "today", "program"), "p");
  // Letters beyond ASCII are compared as they are.
  EXPECT_EQ(Find("[\xC9]\nx=1\n", "\xE9", "x"), std::nullopt);
  EXPECT_EQ(Find("[\xC9]\nx=1\n", "\xC9", "x"), "1");
}

TEST(IniTextRead, FirstKeyOfANameWins) { EXPECT_EQ(Find("[A]\nx=1\nX=2\nx=3\n", "A", "x"), "1"); }

TEST(IniTextRead, OnlyTheFirstSectionOfANameIsSearched) {
  std::string text = "[A]\nx=1\n[B]\ny=9\n[a]\nx=4\ny=3\n";
  EXPECT_EQ(Find(text, "A", "x"), "1");
  EXPECT_EQ(Find(text, "A", "y"), std::nullopt);  // as kernel32: not in the first [A]
}

TEST(IniTextRead, CommentLinesAreKeyLinesOfTheirOwn) {
  std::string text = "; settings\n[A]\n;x=5\n; x = 6\n#y=7\nz=8 ; not a comment\n";
  EXPECT_EQ(Find(text, "A", "x"), std::nullopt);
  EXPECT_EQ(Find(text, "A", "y"), std::nullopt);
  EXPECT_EQ(Find(text, "A", "z"), "8 ; not a comment");
  EXPECT_EQ(Find(text, "A", ";x"), "5");  // kernel32 reads it so, too
}

TEST(IniTextRead, KeysBeforeTheFirstSectionFormTheEmptyNamedSection) {
  std::string text = "x=1\n[A]\nx=2\n";
  EXPECT_EQ(Find(text, "", "x"), "1");
  EXPECT_EQ(Find(text, "A", "x"), "2");
  // A section written "[]" matches no name, not even the empty one.
  EXPECT_EQ(Find("[]\nx=1\n", "", "x"), std::nullopt);
  EXPECT_EQ(Find("y=0\n[]\nx=1\n", "", "y"), "0");
  EXPECT_EQ(Find("[ ]\nx=1\n", "", "x"), std::nullopt);
}

TEST(IniTextRead, EmptyKeyNameMatchesALineStartingWithEquals) {
  EXPECT_EQ(Find("[A]\n=5\nx=1\n", "A", ""), "5");
  EXPECT_EQ(Find("[A]\nx=1\n", "A", ""), std::nullopt);
}

TEST(IniTextRead, SectionLines) {
  // Text after the closing bracket is ignored; the last "]" closes.
  EXPECT_EQ(Find("[A] junk\nx=1\n", "A", "x"), "1");
  EXPECT_EQ(Find("[A]]\nx=1\n", "A]", "x"), "1");
  EXPECT_EQ(Find("[A]]\nx=1\n", "A", "x"), std::nullopt);
  EXPECT_EQ(Find("[A]=5\nx=1\n", "A", "x"), "1");
  // "[" without "]" is no section line but a key line of the section it is in.
  EXPECT_EQ(Find("[B]\n[A\nx=1\n", "B", "x"), "1");
  EXPECT_EQ(Find("[B]\n[A\nx=1\n", "A", "x"), std::nullopt);
  EXPECT_EQ(Find("[B]\n[A\nx=1\n", "B", "[A"), std::nullopt);
  // A line that starts otherwise is no section line.
  EXPECT_EQ(Find("x [A]\ny=1\n", "A", "y"), std::nullopt);
}

TEST(IniTextRead, AnyMixOfLineEndings) {
  std::string text = "[A]\r\nx=1\ry=2\n\r\nz=3\n\n\r[B]\rw=4";
  EXPECT_EQ(Find(text, "A", "x"), "1");
  EXPECT_EQ(Find(text, "A", "y"), "2");
  EXPECT_EQ(Find(text, "A", "z"), "3");
  EXPECT_EQ(Find(text, "B", "w"), "4");
  EXPECT_EQ(Find("[A]\nx=a\rb\n", "A", "x"), "a");  // a lone CR ends a line
}

TEST(IniTextRead, ByteOrderMarkAtTheStartIsSkipped) {
  EXPECT_EQ(Find("\xEF\xBB\xBF[First]\nFirst=No\n", "First", "First"), "No");
  EXPECT_EQ(Find("\xEF\xBB\xBFx=1\n", "", "x"), "1");
  // Only at the start.
  EXPECT_EQ(Find("[A]\n\xEF\xBB\xBF[B]\nx=1\n", "B", "x"), std::nullopt);
}

TEST(IniTextRead, NamesAndValuesEndAtNul) {
  EXPECT_EQ(Find("[A]\nx=1\0junk\n"s, "A", "x"), "1");
  EXPECT_EQ(Find("[A]\nab\0cd=2\n"s, "A", "ab"), "2");
  EXPECT_EQ(Find("[A\0B]\nx=3\n"s, "A", "x"), "3");
  EXPECT_EQ(Find("[A]\n\0\0\0\nx=4\n\0"s, "A", "x"), "4");
  // The caller's names end at NUL as well.
  EXPECT_EQ(Find("[A]\nx=5\n", "A\0junk"s, "x\0junk"s), "5");
}

TEST(IniTextRead, ValueIsReadAsAtMost2047Characters) {
  std::string value(3000, 'v');
  for (std::size_t i = 0; i < value.size(); ++i) value[i] = static_cast<char>('a' + i % 26);
  auto read = Find("[A]\nx=" + value + "\nz=1\n", "A", "x");
  ASSERT_TRUE(read);
  EXPECT_EQ(*read, value.substr(0, 2047));
  EXPECT_EQ(Find("[A]\nx=" + value + "\nz=1\n", "A", "z"), "1");
  EXPECT_EQ(Find("[A]\nx=" + value.substr(0, 2047) + "\n", "A", "x"), value.substr(0, 2047));
  EXPECT_EQ(Find("[A]\nx=" + value.substr(0, 2046) + "\n", "A", "x"), value.substr(0, 2046));
}

TEST(IniTextRead, QuotedLongValueLosesItsLastCharacterLikeKernel32) {
  // Total length with both quotes -> characters read, as kernel32 (wine)
  // gives them.
  const std::pair<std::size_t, std::size_t> cases[] = {
      {2045, 2043}, {2048, 2046}, {2049, 2046}, {2050, 2047}, {3000, 2047}};
  for (auto [total, expected] : cases) {
    std::string inner(total - 2, 'q');
    auto read = Find("[A]\nx=\"" + inner + "\"\n", "A", "x");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->size(), expected) << "quoted value of " << total;
    EXPECT_EQ(read->find('"'), std::string::npos);
  }
}

TEST(IniTextRead, JunkNeverBreaksAReadOfOtherLines) {
  std::mt19937 random(12345);
  for (int round = 0; round < 200; ++round) {
    std::string junk(static_cast<std::size_t>(random() % 400), '\0');
    for (char& c : junk) c = static_cast<char>(random());
    std::string text = junk + "\n[Next]\nDate=1/2/03\n" + junk;
    // The junk after the section may itself open sections or lines, but it
    // never changes the first lines of [Next] ... unless it holds a "[Next]"
    // of its own before, which random bytes do not.
    EXPECT_EQ(Find(text, "Next", "Date"), "1/2/03") << round;
    Find(junk, "Next", "Date");  // no crash, whatever it gives
  }
}

TEST(IniTextRead, LongLines) {
  std::string long_line(1 << 20, 'x');
  std::string text = "[A]\n" + long_line + "\nk=" + long_line + "\n[B]\nk=2\n";
  EXPECT_EQ(Find(text, "B", "k"), "2");
  EXPECT_EQ(Find(text, "A", "k"), long_line.substr(0, 2047));
}

// ---------------------------------------------------------------- writing

TEST(IniTextWrite, EmptyTextGetsSectionAndKeyWithLf) {
  EXPECT_EQ(With("", "Next", "Date", "1/2/03"), "[Next]\nDate=1/2/03\n");
}

TEST(IniTextWrite, ReplacesTheValueInPlace) {
  std::string text = "; top\n[Next]\nDate=1/2/03\nProgram=1\n\n[First]\nFirst=Yes\n";
  EXPECT_EQ(With(text, "Next", "Program", "2"),
            "; top\n[Next]\nDate=1/2/03\nProgram=2\n\n[First]\nFirst=Yes\n");
  EXPECT_EQ(With(text, "first", "FIRST", "No"),
            "; top\n[Next]\nDate=1/2/03\nProgram=1\n\n[First]\nFirst=No\n");
}

TEST(IniTextWrite, KeepsTheLineAroundTheValue) {
  EXPECT_EQ(With("[A]\n  x  =  old value  \r\ny=1\n", "A", "x", "new"),
            "[A]\n  x  =  new\r\ny=1\n");
  EXPECT_EQ(With("[A]\nx = 1\n", "A", "x", ""), "[A]\nx =\n");
  EXPECT_EQ(With("[A]\nx=\n", "A", "x", "v"), "[A]\nx=v\n");
  EXPECT_EQ(With("[A]\nx=\"quoted\"\n", "A", "x", "plain"), "[A]\nx=plain\n");
  // A key line without "=" gets one.
  EXPECT_EQ(With("[A]\n  x  \ny=1\n", "A", "x", "v"), "[A]\n  x=v\ny=1\n");
  // The last line keeps having no line ending.
  EXPECT_EQ(With("[A]\nx=1", "A", "x", "2"), "[A]\nx=2");
}

TEST(IniTextWrite, ReplacesTheKeyLineThatAReadFinds) {
  std::string text = "[A]\nx=1\nx=2\n[A]\nx=3\n";
  std::string written = With(text, "A", "x", "9");
  EXPECT_EQ(written, "[A]\nx=9\nx=2\n[A]\nx=3\n");
  EXPECT_EQ(Find(written, "A", "x"), "9");
}

TEST(IniTextWrite, AddsAKeyAfterTheLastKeyLineOfItsSection) {
  EXPECT_EQ(With("[A]\nx=1\ny=2\n\n\n[B]\nz=3\n", "A", "n", "v"),
            "[A]\nx=1\ny=2\nn=v\n\n\n[B]\nz=3\n");
  // Comments at the section's end stay after the new key (they are more
  // likely about what follows).
  EXPECT_EQ(With("[A]\nx=1\n; about B\n\n[B]\n", "A", "n", "v"),
            "[A]\nx=1\nn=v\n; about B\n\n[B]\n");
  // ... but a comment between keys stays where it is.
  EXPECT_EQ(With("[A]\n; first\nx=1\n", "A", "n", "v"), "[A]\n; first\nx=1\nn=v\n");
  // A section without keys gets it right after its section line.
  EXPECT_EQ(With("[A]\n\n; c\n[B]\n", "A", "n", "v"), "[A]\nn=v\n\n; c\n[B]\n");
  EXPECT_EQ(With("[A]\r\n[B]\r\n", "A", "n", "v"), "[A]\r\nn=v\r\n[B]\r\n");
  EXPECT_EQ(With("[B]\r\n[A]\r\n", "A", "n", "v"), "[B]\r\n[A]\r\nn=v\r\n");
}

TEST(IniTextWrite, AddsTheKeyToTheFirstSectionOfTheName) {
  std::string text = "[A]\nx=1\n\n[A]\ny=2\n";
  std::string written = With(text, "A", "y", "3");
  EXPECT_EQ(written, "[A]\nx=1\ny=3\n\n[A]\ny=2\n");
  EXPECT_EQ(Find(written, "A", "y"), "3");
}

TEST(IniTextWrite, AddsAMissingSectionAtTheEnd) {
  EXPECT_EQ(With("[A]\nx=1\n", "B", "y", "2"), "[A]\nx=1\n\n[B]\ny=2\n");
  EXPECT_EQ(With("[A]\nx=1\n\n", "B", "y", "2"), "[A]\nx=1\n\n[B]\ny=2\n");
  EXPECT_EQ(With("\n", "B", "y", "2"), "\n[B]\ny=2\n");
}

TEST(IniTextWrite, TextWithoutFinalLineEndingGetsOneBeforeAnAddedLine) {
  EXPECT_EQ(With("[A]\nx=1", "A", "y", "2"), "[A]\nx=1\ny=2\n");
  EXPECT_EQ(With("[A]", "A", "y", "2"), "[A]\ny=2\n");
  EXPECT_EQ(With("[A]\nx=1", "B", "y", "2"), "[A]\nx=1\n\n[B]\ny=2\n");
  EXPECT_EQ(With("[A]\r\nx=1", "B", "y", "2"), "[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n");
}

TEST(IniTextWrite, NewLinesUseTheLineEndingOfTheFirstLine) {
  EXPECT_EQ(With("[A]\r\nx=1\r\n", "A", "y", "2"), "[A]\r\nx=1\r\ny=2\r\n");
  EXPECT_EQ(With("[A]\r\nx=1\r\n", "B", "y", "2"), "[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n");
  // Mixed: the first line decides, every existing ending stays.
  EXPECT_EQ(With("[A]\nx=1\r\n", "A", "y", "2"), "[A]\nx=1\r\ny=2\n");
  EXPECT_EQ(With("[A]\r\nx=1\n", "A", "y", "2"), "[A]\r\nx=1\ny=2\r\n");
  // A lone CR is no CRLF.
  EXPECT_EQ(With("[A]\rx=1\r", "A", "y", "2"), "[A]\rx=1\ry=2\n");
}

TEST(IniTextWrite, KeepsTheByteOrderMark) {
  EXPECT_EQ(With("\xEF\xBB\xBF[A]\r\nx=1\r\n", "A", "x", "2"), "\xEF\xBB\xBF[A]\r\nx=2\r\n");
  EXPECT_EQ(With("\xEF\xBB\xBF", "A", "x", "2"), "\xEF\xBB\xBF[A]\nx=2\n");
  EXPECT_EQ(With("\xEF\xBB\xBF[B]\n", "", "x", "2"), "\xEF\xBB\xBFx=2\n[B]\n");
}

TEST(IniTextWrite, EmptySectionNameWritesBeforeTheFirstSection) {
  EXPECT_EQ(With("x=1\n[A]\n", "", "y", "2"), "x=1\ny=2\n[A]\n");
  EXPECT_EQ(With("[A]\n", "", "y", "2"), "y=2\n[A]\n");
  EXPECT_EQ(Find(With("[A]\n", "", "y", "2"), "", "y"), "2");
}

TEST(IniTextWrite, ValueFromItsFirstNonBlankUpToALineBreakOrNul) {
  EXPECT_EQ(With("", "A", "x", "  lead"), "[A]\nx=lead\n");
  EXPECT_EQ(With("", "A", "x", "trail  "), "[A]\nx=trail  \n");
  EXPECT_EQ(With("", "A", "x", "a\nb"), "[A]\nx=a\n");
  EXPECT_EQ(With("", "A", "x", "a\rb"), "[A]\nx=a\n");
  EXPECT_EQ(With("", "A", "x", "a\0b"s), "[A]\nx=a\n");
  EXPECT_EQ(With("", "A", "x", ""), "[A]\nx=\n");
}

TEST(IniTextWrite, NamesWithoutSurroundingBlanks) {
  EXPECT_EQ(With("", " A ", " x ", "1"), "[A]\nx=1\n");
  EXPECT_EQ(With("[A]\nx=1\n", " a ", " X ", "2"), "[A]\nx=2\n");
  EXPECT_EQ(WithIniValue("", "A\nB", "x", "1"), std::nullopt);
  EXPECT_EQ(WithIniValue("", "A", "x\ry", "1"), std::nullopt);
}

TEST(IniTextWrite, RefusesAKeyLineThatWouldReadAsASectionLine) {
  // Written after "x=1", before the comment line, "[B]=3" would open a
  // section and take ";c" out of [A].
  const std::string text = "[A]\nx=1\n;c=2\n";
  EXPECT_EQ(WithIniValue(text, "A", "[B]", "3"), std::nullopt);
  EXPECT_EQ(WithIniValue(text, "A", " [B", "x]"), std::nullopt);
  EXPECT_EQ(WithIniValue("[A]\n[B=1\n", "A", "[B", "]"), std::nullopt);  // an existing key line
  // Without a "]" the line stays a key line, and brackets elsewhere are harmless.
  EXPECT_EQ(With(text, "A", "[B", "3"), "[A]\nx=1\n[B=3\n;c=2\n");
  EXPECT_EQ(With(text, "A", "B]", "[3]"), "[A]\nx=1\nB]=[3]\n;c=2\n");
  EXPECT_EQ(Find(With(text, "A", "[B", "3"), "A", ";c"), "2");
}

TEST(IniTextWrite, KeepsJunkAndNulBytes) {
  std::string junk = "\0\x01\xFF\xFE garbage ]]]] [[[ ==\0\n"s;
  std::string text = junk + "[A]\nx=1\0tail\n"s + junk;
  std::string written = With(text, "A", "x", "2");
  EXPECT_EQ(written, junk + "[A]\nx=2\n" + junk);
  // The junk line after x is a key line of [A] (named ""), so y follows it.
  written = With(text, "A", "y", "3");
  EXPECT_EQ(written, junk + "[A]\nx=1\0tail\n"s + junk + "y=3\n");
}

TEST(IniTextWrite, EmptyValueStaysAKey) {
  std::string written = With("[Programs]\n0=cmd\n", "Programs", "0", "");
  EXPECT_EQ(Find(written, "Programs", "0"), "");
}

TEST(IniTextWrite, WhatIsWrittenIsReadBack) {
  std::mt19937 random(987);
  const std::string values[] = {"",
                                "No",
                                "1/2/2003",
                                "C:\\Program Files\\x.exe -a",
                                "a=b=c",
                                "[not a section]",
                                "; not a comment",
                                std::string(2047, 'w')};
  for (int round = 0; round < 300; ++round) {
    std::string text(static_cast<std::size_t>(random() % 300), '\0');
    const char alphabet[] = "[]=;\r\n \tNextDate\0\xEF\xBB\xBF";
    for (char& c : text) c = alphabet[random() % (sizeof alphabet - 1)];
    const std::string& value = values[random() % std::size(values)];
    std::optional<std::string> written = WithIniValue(text, "Next", "Date", value);
    ASSERT_TRUE(written) << round;
    EXPECT_EQ(Find(*written, "Next", "Date"), value) << round;
    // A second key of the same section leaves the first alone.
    std::optional<std::string> again = WithIniValue(*written, "Next", "Program", "7");
    ASSERT_TRUE(again) << round;
    EXPECT_EQ(Find(*again, "Next", "Date"), value) << round;
    EXPECT_EQ(Find(*again, "Next", "Program"), "7") << round;
  }
}

TEST(IniTextWrite, LauncherFileBuildsUpAsExpected) {
  std::string text;
  text = With(text, "Next", "Date", "1/2/03");
  text = With(text, "First", "First", "No");
  text = With(text, "Next", "Program", "0");
  text = With(text, "Programs", "Total", "2");
  text = With(text, "Programs", "0", "notepad");
  text = With(text, "Programs", "1", "");
  text = With(text, "Next", "Date", "1/3/03");
  text = With(text, "today", "program", "notepad");
  EXPECT_EQ(text,
            "[Next]\nDate=1/3/03\nProgram=0\n\n"
            "[First]\nFirst=No\n\n"
            "[Programs]\nTotal=2\n0=notepad\n1=\n\n"
            "[today]\nprogram=notepad\n");
}

// ---------------------------------------------------------------- the index

// Texts made of a few sections, keys and awkward lines, so that random edits
// meet repeated sections, key lines that become section lines ("[A" given
// the value "]"), section lines without a line ending and texts without a
// final one.
std::string RandomIniText(std::mt19937& random) {
  const char* lines[] = {"[A]", "[a]", "[B]", "[]", "x=1", "y = 2", "[A", "; c", "", "  ", "z"};
  const char* endings[] = {"\n", "\r\n", "\r"};
  std::string text;
  int count = static_cast<int>(random() % 12);
  for (int i = 0; i < count; ++i) {
    text += lines[random() % std::size(lines)];
    if (i + 1 < count || random() % 2) text += endings[random() % 3];
  }
  return text;
}

TEST(IniIndex, FollowsEditsAsIfBuiltAfresh) {
  const char* sections[] = {"A", "B", "C", ""};
  const char* keys[] = {"x", "y", "z", "n", "[A", "[B"};
  const char* values[] = {"v", "]", "", "[C]", "long value"};
  std::mt19937 random(2024);
  for (int round = 0; round < 400; ++round) {
    std::string text = RandomIniText(random);
    // Small blocks spread the sections over many of them.
    std::size_t sections_per_block = 1 + random() % 3;
    IniIndex index(text, sections_per_block);
    for (int step = 0; step < 8; ++step) {
      std::optional<IniEdit> edit =
          index.EditFor(text, sections[random() % std::size(sections)],
                        keys[random() % std::size(keys)], values[random() % std::size(values)]);
      // A key line that would read as a section line is refused, and
      // leaves nothing to follow.
      if (!edit) continue;
      ApplyIniEdit(text, *edit);
      index.Follow(text, *edit);
      IniIndex fresh(text);
      for (const char* section : sections) {
        for (const char* key : keys) {
          ASSERT_EQ(index.Find(text, section, key), fresh.Find(text, section, key))
              << "round " << round << " step " << step << " [" << section << "] " << key << " in:\n"
              << text;
        }
      }
    }
  }
}

TEST(IniIndex, EditSpansTheChangedBytesOnly) {
  std::string text = "[A]\r\nx = old\r\n[B]\r\ny=1\r\n";
  IniIndex index(text);
  std::optional<IniEdit> edit = index.EditFor(text, "A", "x", "new");
  ASSERT_TRUE(edit);
  EXPECT_EQ(text.substr(0, edit->begin), "[A]\r\nx = ");
  EXPECT_EQ(edit->insert, "new");
  EXPECT_EQ(text.substr(edit->end), "\r\n[B]\r\ny=1\r\n");
  EXPECT_FALSE(edit->ChangesNothing(text));
  // The value as it is already: an edit that changes nothing.
  std::optional<IniEdit> same = index.EditFor(text, "B", "y", "1");
  ASSERT_TRUE(same);
  EXPECT_TRUE(same->ChangesNothing(text));
}

TEST(IniIndex, SectionsInEveryBlockAreFound) {
  std::string text;
  for (int i = 0; i < 100; ++i)
    text += "[S" + std::to_string(i) + "]\nk=" + std::to_string(i) + "\n";
  text += "[S5]\nk=again\n";
  for (std::size_t per_block :
       {std::size_t{1}, std::size_t{2}, std::size_t{50}, std::size_t{1000}}) {
    IniIndex index(text, per_block);
    EXPECT_EQ(index.Find(text, "S0", "k"), "0") << per_block;
    EXPECT_EQ(index.Find(text, "S5", "k"), "5") << per_block;
    EXPECT_EQ(index.Find(text, "s99", "k"), "99") << per_block;
    EXPECT_EQ(index.Find(text, "S100", "k"), std::nullopt) << per_block;
  }
}

}  // namespace
