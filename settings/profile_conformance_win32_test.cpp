// One table of INI cases, run against kernel32's profile functions (through
// the Windows SystemProfileStore, on real files) and against the project's
// own engine (ini_text, on the same text): both must give the table's read
// results. Only what reads return is compared; kernel32 (wine) rewrites the
// whole file in its own way, the own engine keeps every other byte.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "settings/ini_text.h"
#include "settings/profile_store.h"
#include "settings/testing/temp_dir.h"

using namespace std::string_literals;

namespace {

const std::string kDefault = "(default)";

struct WriteStep {
  std::string section, key, value;
};

struct ReadCheck {
  std::string section, key;
  std::optional<std::string> expected;  // nothing: the key reads as missing
};

struct ConformanceCase {
  std::string name;
  std::optional<std::string> initial;  // nothing: there is no file
  std::vector<WriteStep> writes;
  std::vector<ReadCheck> reads;
};

std::string Letters(std::size_t count) {
  std::string text(count, ' ');
  for (std::size_t i = 0; i < count; ++i) text[i] = static_cast<char>('a' + i % 26);
  return text;
}

// A value of `total` characters, its quotes included.
std::string Quoted(std::size_t total) {
  std::string text(total, 'q');
  text.front() = text.back() = '"';
  return text;
}

const std::vector<ConformanceCase>& Table() {
  static const std::vector<ConformanceCase> table = {
      {"BlanksAroundNamesAndValues",
       " [ First ] \r\n  First  =  No  \r\n[\tNext\t]\r\n\tDate\t=\t1/2/03\t\r\n",
       {},
       {{"First", "First", "No"}, {"Next", "Date", "1/2/03"}, {" First ", "\tFirst ", "No"}}},
      {"BlanksInsideNamesAndValuesStay",
       "[Two Words]\r\nmy key = a  b \r\n",
       {},
       {{"Two Words", "my key", "a  b"}, {"Two  Words", "my key", {}}, {"Two Words", "mykey", {}}}},
      {"OtherBlankCharacters",
       "[A]\r\nx=\v\f1\x1a\r\n\ty\t=\t2\t\r\n",
       {},
       {{"A", "x", "1"}, {"A", "y", "2"}}},
      {"Quotes",
       "[A]\r\ndouble=\"No\"\r\nsingle='x'\r\ninner=\" a b \"\r\nmixed=\"y'\r\nopen=\"ab\r\n"
       "lone=\"\r\nempty=''\r\ntriple=\"\"\"\r\nmiddle=\"a\"b\"\r\npadded=   \"ab\"   \r\n"
       "notouter=a\"b\"\r\n",
       {},
       {{"A", "double", "No"},
        {"A", "single", "x"},
        {"A", "inner", " a b "},
        {"A", "mixed", "\"y'"},
        {"A", "open", "\"ab"},
        {"A", "lone", "\""},
        {"A", "empty", ""},
        {"A", "triple", "\""},
        {"A", "middle", "a\"b"},
        {"A", "padded", "ab"},
        {"A", "notouter", "a\"b\""}}},
      {"CaseOfNames",
       "[first]\r\nFIRST=No\r\n[TODAY]\r\nProgram=notepad\r\n",
       {},
       {{"First", "First", "No"}, {"FIRST", "first", "No"}, {"today", "program", "notepad"}}},
      {"MissingFile", std::nullopt, {}, {{"First", "First", {}}, {"Programs", "Total", {}}}},
      {"MissingSectionOrKey",
       "[Next]\r\nDate=1/2/03\r\n[First]\r\n",
       {},
       {{"Programs", "Total", {}},
        {"Next", "Program", {}},
        {"First", "First", {}},
        {"Next", "Date", "1/2/03"}}},
      {"EmptyValueIsNoMissingKey",
       "[Programs]\r\n0=\r\n1=   \r\n2\r\n",
       {},
       {{"Programs", "0", ""},
        {"Programs", "1", ""},
        {"Programs", "2", {}},
        {"Programs", "3", {}}}},
      {"LineWithoutEqualsHidesALaterKey", "[A]\r\nx\r\nx=5\r\n", {}, {{"A", "x", {}}}},
      {"RepeatedKeysFirstWins", "[A]\r\nx=1\r\nX=2\r\nx=3\r\n", {}, {{"A", "x", "1"}}},
      {"RepeatedSectionsOnlyTheFirstIsSearched",
       "[A]\r\nx=1\r\n[B]\r\ny=9\r\n[a]\r\nx=4\r\ny=3\r\n",
       {},
       {{"A", "x", "1"}, {"A", "y", {}}, {"B", "y", "9"}}},
      {"ValueOf3000CharactersReadsAs2047",
       "[A]\r\nx=" + Letters(3000) + "\r\nz=1\r\n",
       {},
       {{"A", "x", Letters(2047)}, {"A", "z", "1"}}},
      {"LongQuotedValues",
       "[A]\r\nq2045=" + Quoted(2045) + "\r\nq2048=" + Quoted(2048) + "\r\nq2049=" + Quoted(2049) +
           "\r\nq2050=" + Quoted(2050) + "\r\n",
       {},
       {{"A", "q2045", std::string(2043, 'q')},
        {"A", "q2048", std::string(2046, 'q')},
        {"A", "q2049", std::string(2046, 'q')},
        {"A", "q2050", std::string(2047, 'q')}}},
      {"Comments",
       "; Tolvane Loader\r\n[A]\r\n;x=5\r\nx=6\r\n; y = 7\r\nz=8 ; no comment\r\n",
       {},
       {{"A", "x", "6"}, {"A", "y", {}}, {"A", "z", "8 ; no comment"}, {"A", ";x", "5"}}},
      {"KeysBeforeTheFirstSection",
       "x=1\r\n[A]\r\nx=2\r\n[]\r\ny=3\r\n",
       {},
       {{"", "x", "1"}, {"A", "x", "2"}, {"", "y", {}}}},
      {"EmptyKeyName", "[A]\r\n=5\r\nx=1\r\n", {}, {{"A", "", "5"}}},
      {"SectionLineForms",
       "[A] junk\r\nx=1\r\n[B]]\r\ny=2\r\n[C]\r\n[D\r\nz=3\r\n",
       {},
       {{"A", "x", "1"}, {"B]", "y", "2"}, {"B", "y", {}}, {"C", "z", "3"}, {"D", "z", {}}}},
      {"MixedLineEndings",
       "[A]\r\nx=1\ry=2\n\r\nz=3\n\n\r[B]\rw=4\rv=a\rb",
       {},
       {{"A", "x", "1"}, {"A", "y", "2"}, {"A", "z", "3"}, {"B", "w", "4"}, {"B", "v", "a"}}},
      {"ByteOrderMark", "\xEF\xBB\xBF[First]\r\nFirst=No\r\n", {}, {{"First", "First", "No"}}},
      {"NulBytes",
       "[A]\r\nx=1\0junk\r\nab\0cd=2\r\n\0\0\0\r\n[B\0C]\r\ny=3\r\n"s,
       {},
       {{"A", "x", "1"}, {"A", "ab", "2"}, {"B", "y", "3"}}},
      {"ControlCharacterJunk",
       "\x01\x02\x03\x1b[[==]]\x7f\r\n[A]\r\n\x04\x05=\x06\r\nx=1\r\n]]]\r\n[B]\r\ny=2\r\n",
       {},
       {{"A", "x", "1"}, {"B", "y", "2"}}},
      {"WriteExistingKey",
       "[Next]\r\nDate=1/2/03\r\nProgram=1\r\n",
       {{"Next", "Program", "2"}},
       {{"Next", "Program", "2"}, {"Next", "Date", "1/2/03"}}},
      {"WriteAddsKeyToItsSection",
       "[Next]\r\nDate=1/2/03\r\n\r\n[First]\r\nFirst=No\r\n",
       {{"Next", "Program", "0"}},
       {{"Next", "Program", "0"},
        {"Next", "Date", "1/2/03"},
        {"First", "First", "No"},
        {"First", "Program", {}}}},
      {"WriteAddsSection",
       "[Next]\r\nDate=1/2/03\r\n",
       {{"today", "program", "notepad"}},
       {{"today", "program", "notepad"}, {"Next", "Date", "1/2/03"}}},
      {"WritesCreateTheFile",
       std::nullopt,
       {{"Next", "Date", "1/2/03"},
        {"Next", "Program", "0"},
        {"First", "First", "No"},
        {"Programs", "Total", "2"},
        {"Programs", "0", "notepad"},
        {"Programs", "1", "C:\\Tools\\x.exe"},
        {"Programs", "2", ""},
        {"Next", "Date", "1/3/03"}},
       {{"Next", "Date", "1/3/03"},
        {"Next", "Program", "0"},
        {"First", "First", "No"},
        {"Programs", "Total", "2"},
        {"Programs", "0", "notepad"},
        {"Programs", "1", "C:\\Tools\\x.exe"},
        {"Programs", "2", ""},
        {"Programs", "3", {}}}},
      {"WriteEmptyValue",
       "[Programs]\r\n0=notepad\r\n",
       {{"Programs", "0", ""}, {"Programs", "1", ""}},
       {{"Programs", "0", ""}, {"Programs", "1", ""}}},
      {"WriteKeyWithoutEquals", "[A]\r\nx\r\nx=5\r\n", {{"A", "x", "1"}}, {{"A", "x", "1"}}},
      {"WriteToRepeatedSection",
       "[A]\r\nx=1\r\n\r\n[A]\r\ny=2\r\n",
       {{"A", "y", "3"}},
       {{"A", "y", "3"}, {"A", "x", "1"}}},
      {"WriteWithOtherCaseAndBlanks",
       "[First]\r\nFirst=Yes\r\n",
       {{"first", "FIRST", "No"}, {" First ", " Other ", "1"}, {" New ", " k ", "2"}},
       {{"First", "First", "No"}, {"First", "Other", "1"}, {"New", "k", "2"}}},
      {"WriteValueBlanksAndQuotes",
       "[A]\r\n",
       {{"A", "lead", "  lead"}, {"A", "trail", "trail  "}, {"A", "quoted", "\"quoted\""}},
       {{"A", "lead", "lead"}, {"A", "trail", "trail"}, {"A", "quoted", "quoted"}}},
      {"WriteLongValue",
       "[A]\r\n",
       {{"A", "x", Letters(3000)}, {"A", "y", "1"}},
       {{"A", "x", Letters(2047)}, {"A", "y", "1"}}},
      {"WriteValueWithALineBreak",
       "[A]\r\n",
       {{"A", "x", "a\nb"}},
       {{"A", "x", "a"}, {"A", "b", {}}}},
      {"WriteToFileWithLfAndNoFinalLineEnding",
       "[A]\nx=1\n[B]\ny=2",
       {{"B", "z", "3"}, {"A", "x", "4"}, {"C", "w", "5"}},
       {{"A", "x", "4"}, {"B", "y", "2"}, {"B", "z", "3"}, {"C", "w", "5"}}},
      {"WriteKeepsTheByteOrderMark",
       "\xEF\xBB\xBF[First]\r\nFirst=Yes\r\n",
       {{"First", "First", "No"}, {"Next", "Date", "1/2/03"}},
       {{"First", "First", "No"}, {"Next", "Date", "1/2/03"}}},
      {"WriteBeforeTheFirstSection",
       "x=1\r\n[A]\r\n",
       {{"", "y", "2"}},
       {{"", "y", "2"}, {"", "x", "1"}, {"A", "y", {}}}},
  };
  return table;
}

class ProfileConformance : public testing::TestWithParam<std::size_t> {
 protected:
  const ConformanceCase& Case() const { return Table()[GetParam()]; }
};

TEST_P(ProfileConformance, Kernel32) {
  const ConformanceCase& c = Case();
  TempDir dir;
  // A file of its own for every case, so that kernel32's cache of profile
  // files never carries one case into another.
  std::string path = std::filesystem::absolute(dir.path() / (c.name + ".ini")).string();
  if (c.initial) TempDir::WriteFile(path, *c.initial);
  ProfileStore& store = SystemProfileStore();
  for (const WriteStep& step : c.writes) {
    EXPECT_TRUE(store.Write(path, step.section, step.key, step.value))
        << "[" << step.section << "] " << step.key;
  }
  for (const ReadCheck& check : c.reads) {
    EXPECT_EQ(store.Read(path, check.section, check.key, kDefault),
              check.expected.value_or(kDefault))
        << "[" << check.section << "] " << check.key;
  }
  store.Flush(path);
}

TEST_P(ProfileConformance, OwnEngine) {
  const ConformanceCase& c = Case();
  std::string text = c.initial.value_or("");
  for (const WriteStep& step : c.writes) {
    std::optional<std::string> written = WithIniValue(text, step.section, step.key, step.value);
    ASSERT_TRUE(written) << "[" << step.section << "] " << step.key;
    text = *written;
  }
  for (const ReadCheck& check : c.reads) {
    EXPECT_EQ(FindIniValue(text, check.section, check.key).value_or(kDefault),
              check.expected.value_or(kDefault))
        << "[" << check.section << "] " << check.key;
  }
}

INSTANTIATE_TEST_SUITE_P(Table, ProfileConformance, testing::Range<std::size_t>(0, Table().size()),
                         [](const testing::TestParamInfo<std::size_t>& info) {
                           return Table()[info.param].name;
                         });

// The Windows store's own duties beyond the table.

TEST(Win32ProfileStore, ReadOfAMissingFileGivesTheDefaultAndCreatesNothing) {
  TempDir dir;
  std::string path = std::filesystem::absolute(dir.path() / "loader.ini").string();
  EXPECT_EQ(SystemProfileStore().Read(path, "First", "First", "Yes"), "Yes");
  EXPECT_EQ(SystemProfileStore().Read(path, "Programs", "0", ""), "");
  SystemProfileStore().Flush(path);
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(Win32ProfileStore, WriteInAMissingFolderFails) {
  TempDir dir;
  std::string path = std::filesystem::absolute(dir.path() / "missing" / "loader.ini").string();
  EXPECT_FALSE(SystemProfileStore().Write(path, "First", "First", "No"));
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(Win32ProfileStore, WriteIsInTheFileWhenItReturns) {
  TempDir dir;
  std::string path = std::filesystem::absolute(dir.path() / "loader.ini").string();
  ASSERT_TRUE(SystemProfileStore().Write(path, "First", "First", "No"));
  EXPECT_EQ(FindIniValue(TempDir::ReadFile(path), "First", "First"), "No");
  ASSERT_TRUE(SystemProfileStore().Write(path, "Programs", "0", ""));
  EXPECT_EQ(FindIniValue(TempDir::ReadFile(path), "Programs", "0"), "");
}

}  // namespace
