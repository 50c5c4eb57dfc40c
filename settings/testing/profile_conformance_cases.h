#pragma once
// The profile conformance table: INI cases, each with the results that the
// Windows profile functions give (kernel32, as wine shows it), and where the
// project's own engine deliberately gives others, its results and why.
// Portable data, run on each target against its profile functions:
// profile_conformance_win32_test.cpp against kernel32,
// profile_conformance_posix_test.cpp against the engine that the Linux
// build ships. What writes and reads return is compared, and for the rows
// that give them the file's bytes after the writes: kernel32 rewrites the
// whole file in its own way, our engine keeps every byte that a write does
// not change.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "settings/testing/temp_dir.h"

/// Where a case's file lies.
enum class ProfilePlace {
  kFolder,          // in a writable folder: the case's initial text, or no file
  kReadOnlyFolder,  // the same, in a folder that is read-only while the writes run
                    // (on Linux, without write permission for the writer; on
                    // Windows, with the read-only attribute)
  kMissingFolder,   // in a folder that does not exist
  kFolderAtPath,    // a folder stands where the file should be
};

struct ProfileWrite {
  ProfileWrite(std::string section, std::string key, std::string value, bool succeeds = true)
      : section(std::move(section)),
        key(std::move(key)),
        value(std::move(value)),
        succeeds(succeeds) {}

  std::string section, key, value;
  bool succeeds;
};

struct ProfileRead {
  ProfileRead(std::string section, std::string key, std::optional<std::string> expected,
              std::string fallback = "(default)")
      : section(std::move(section)),
        key(std::move(key)),
        expected(std::move(expected)),
        fallback(std::move(fallback)) {}
  bool operator==(const ProfileRead&) const = default;

  std::string section, key;
  /// The value read; nothing: the read gives back the fallback as passed.
  std::optional<std::string> expected;
  std::string fallback;
};

/// Where our engine gives other results than kernel32, on purpose.
struct ProfileDeparture {
  std::string reason;
  /// Our results of the case's writes, in their order; empty: as kernel32's.
  std::vector<bool> writes_succeed;
  /// Our reads, in place of the case's; empty: as kernel32's.
  std::vector<ProfileRead> reads;
  /// The bytes of our file after the writes; nothing: as kernel32's.
  std::optional<std::string> file_after = std::nullopt;
};

struct ProfileCase {
  ProfileCase(std::string name, std::optional<std::string> initial,
              std::vector<ProfileWrite> writes, std::vector<ProfileRead> reads,
              ProfilePlace place = ProfilePlace::kFolder,
              std::optional<ProfileDeparture> ours = std::nullopt)
      : name(std::move(name)),
        initial(std::move(initial)),
        writes(std::move(writes)),
        reads(std::move(reads)),
        place(place),
        ours(std::move(ours)) {}

  std::string name;
  std::optional<std::string> initial;  // nothing: there is no file
  std::vector<ProfileWrite> writes;    // made first, in order
  std::vector<ProfileRead> reads;      // then these
  ProfilePlace place;
  std::optional<ProfileDeparture> ours;
  /// The file's bytes after the writes, as kernel32 leaves them; nothing:
  /// not compared.
  std::optional<std::string> file_after;
};

/// Lays out the case's place in `folder` (a fresh, writable one) and gives
/// the path of its file. The folder of a kReadOnlyFolder case is left
/// writable: the runner marks it read-only in its platform's way.
inline std::string LayOutProfileCase(const ProfileCase& c, const std::filesystem::path& folder) {
  // A file of its own for every case, so that a cache of profile files
  // never carries one case into another.
  std::filesystem::path file = folder / (c.name + ".ini");
  switch (c.place) {
    case ProfilePlace::kFolder:
      break;
    case ProfilePlace::kReadOnlyFolder:
      std::filesystem::create_directory(folder / c.name);
      file = folder / c.name / "loader.ini";
      break;
    case ProfilePlace::kMissingFolder:
      file = folder / "missing" / (c.name + ".ini");
      break;
    case ProfilePlace::kFolderAtPath:
      std::filesystem::create_directory(file);
      break;
  }
  std::string path = std::filesystem::absolute(file).string();
  if (c.initial) TempDir::WriteFile(path, *c.initial);
  return path;
}

/// The table.
inline const std::vector<ProfileCase>& ProfileConformanceCases() {
  using namespace std::string_literals;
  auto letters = [](std::size_t count) {
    std::string text(count, ' ');
    for (std::size_t i = 0; i < count; ++i) text[i] = static_cast<char>('a' + i % 26);
    return text;
  };
  // A value of `total` characters, its quotes included.
  auto quoted = [](std::size_t total) {
    std::string text(total, 'q');
    text.front() = text.back() = '"';
    return text;
  };
  static const std::vector<ProfileCase> cases = {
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
       "[A]\r\nx=" + letters(3000) + "\r\nz=1\r\n",
       {},
       {{"A", "x", letters(2047)}, {"A", "z", "1"}}},
      {"LongQuotedValues",
       "[A]\r\nq2045=" + quoted(2045) + "\r\nq2048=" + quoted(2048) + "\r\nq2049=" + quoted(2049) +
           "\r\nq2050=" + quoted(2050) + "\r\n",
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
       {{"A", "x", letters(3000)}, {"A", "y", "1"}},
       {{"A", "x", letters(2047)}, {"A", "y", "1"}}},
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
      {"WriteKeyNameWithEquals",
       "[A]\r\n",
       {{"A", "a=b", "c"}},
       {{"A", "a", "b=c"}, {"A", "a=b", {}}}},
      {"MissingFolder",
       std::nullopt,
       {{"A", "x", "1", false}},
       {{"A", "x", {}}},
       ProfilePlace::kMissingFolder},
      {"FolderAtThePath",
       std::nullopt,
       {{"A", "x", "1", false}},
       {{"A", "x", {}}},
       ProfilePlace::kFolderAtPath},

      // Where our engine departs from kernel32.
      {"FallbacksComeBackAsPassed",
       "[A]\r\nx=1\r\n",
       {},
       {{"A", "y", "Yes", "Yes  "},
        {"A", "y", "Yes", "\"Yes\""},
        {"A", "y", "No", "'No'"},
        {"A", "y", " ", "   "},
        {"A", "y", letters(2047), letters(3000)},
        {"A", "y", {}, "  Yes"},
        {"A", "y", {}, "Yes\t"},
        {"A", "x", "1", "Yes  "}},
       ProfilePlace::kFolder,
       ProfileDeparture{"a read gives the caller's default back as it was passed; kernel32 cuts "
                        "trailing spaces, one pair of quotes and all past 2047 characters from it",
                        {},
                        {{"A", "y", {}, "Yes  "},
                         {"A", "y", {}, "\"Yes\""},
                         {"A", "y", {}, "'No'"},
                         {"A", "y", {}, "   "},
                         {"A", "y", {}, letters(3000)},
                         {"A", "y", {}, "  Yes"},
                         {"A", "y", {}, "Yes\t"},
                         {"A", "x", "1", "Yes  "}}}},
      {"WriteValueWithLinesInIt",
       "[A]\r\n",
       {{"A", "x", "a\r\nb=c"}, {"A", "w", "3\rv=4"}, {"A", "y", "1\n[B]\nz=2"}},
       {{"A", "x", "a"},
        {"A", "b", "c"},
        {"A", "w", "3"},
        {"A", "v", "4"},
        {"A", "y", "1"},
        {"B", "z", "2"}},
       ProfilePlace::kFolder,
       ProfileDeparture{"a value is one line: it is written up to its first line break, so that it "
                        "cannot add keys or sections of its own",
                        {},
                        {{"A", "x", "a"},
                         {"A", "b", {}},
                         {"A", "w", "3"},
                         {"A", "v", {}},
                         {"A", "y", "1"},
                         {"B", "z", {}}}}},
      {"WriteNameWithALineBreak",
       "[A]\r\nx=1\r\n",
       {{"A\r\nB", "x", "2"}, {"A", "k\r\nj", "3"}},
       {{"A", "x", "1"}, {"A", "j", "3"}, {"A\r\nB", "x", {}}, {"A", "k\r\nj", {}}},
       ProfilePlace::kFolder,
       ProfileDeparture{
           "a name with a line break cannot be written as one line, nor read back: the "
           "write fails and leaves the file as it was, where kernel32 writes lines "
           "that read as other keys",
           {false, false},
           {{"A", "x", "1"}, {"A", "j", {}}, {"A\r\nB", "x", {}}, {"A", "k\r\nj", {}}}}},
      {"WriteKeyLineThatReadsAsASectionLine",
       "[A]\r\nx=1\r\n;c=2\r\n",
       {{"A", "[B]", "3"}, {"A", "[C", "]"}, {"A", "[D", "4"}},
       {{"A", "x", "1"}, {"A", ";c", "2"}, {"A", "[B]", {}}, {"A", "[C", {}}, {"A", "[D", "4"}},
       ProfilePlace::kFolder,
       ProfileDeparture{"a key line that starts with \"[\" and holds a \"]\" reads as a section "
                        "line, so its key could not be read back (by kernel32 neither), and the "
                        "lines after it would move into that section: the write fails",
                        {false, false, true},
                        {{"A", "x", "1"},
                         {"A", ";c", "2"},
                         {"A", "[B]", {}},
                         {"A", "[C", {}},
                         {"A", "[D", "4"}}}},
      {"WriteChangesOnlyItsOwnLine",
       "x=1\r\n[]\r\ny=2\r\n[A]\r\nk\x1a\0=5\r\n"s,
       {{"B", "z", "3"}},
       {{"", "x", "1"}, {"", "y", "2"}, {"A", "k", "5"}, {"B", "z", "3"}},
       ProfilePlace::kFolder,
       ProfileDeparture{
           "a write changes the line of its own key and no other; kernel32 writes the "
           "whole file anew from what it read of it, so that lines it reads as nothing "
           "of their own (a \"[]\" section, a name cut at a NUL) change their meaning",
           {},
           {{"", "x", "1"}, {"", "y", {}}, {"A", "k", {}}, {"B", "z", "3"}}}},
      {"WriteInAReadOnlyFolder",
       "[A]\r\nx=1\r\n",
       {{"A", "x", "2"}, {"B", "y", "3"}},
       {{"A", "x", "2"}, {"B", "y", "3"}},
       ProfilePlace::kReadOnlyFolder,
       ProfileDeparture{"every write puts a new file in place of the old one, so that no crash "
                        "leaves a torn file, and that needs a folder that may be written; kernel32 "
                        "rewrites the file in place",
                        {false, false},
                        {{"A", "x", "1"}, {"B", "y", {}}}}},
  };
  return cases;
}
