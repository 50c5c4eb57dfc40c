/*
 * Holds rows of INI data with expected results and puts a row's starting file on disk.
 * LayOutProfileCase comes first and gives the path; the row's writes go to that path in order, and
 * its reads come after them. The expectations in the row itself are kernel32's, and `ours`
 * replaces them part by part, an empty part falling back to kernel32's. ProfileTextCases and
 * ProfileEncodingCases build the rows, and ProfileConformanceCases joins them once into the
 * constant table that callers share.
 */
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
//
// Kernel32's results of a row that holds characters beyond ASCII are those
// of the ANSI code page 1252 (wine's under an English or C locale).

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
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
  // `succeeds` comes last and defaults to true, so a row names it just where kernel32 refuses the
  // write, as in {"A", "x", "1", false} of MissingFolder. In the initializers the name in the
  // parentheses is the parameter, which hides the member of the same name.
  ProfileWrite(std::string section, std::string key, std::string value, bool succeeds = true)
      : section(std::move(section)),
        key(std::move(key)),
        value(std::move(value)),
        succeeds(succeeds) {}

  // An empty value is written as an empty value: after WriteEmptyValue the key reads as "", not as
  // missing. These strings have no form for the null pointer with which the Windows function
  // deletes a key or section, so the table cannot describe a deletion.
  std::string section, key, value;
  // What kernel32 returns. Where our engine returns something else, this stays as it is and
  // `writes_succeed` holds our result: the writes of WriteNameWithALineBreak are true here and
  // {false, false} there.
  bool succeeds;
};

// One read, made after the writes of its row. A key that is present with nothing after its "="
// expects "", while a missing key, or a line without "=", expects nothing;
// EmptyValueIsNoMissingKey holds both kinds side by side.
struct ProfileRead {
  // The default fallback is a text that no row stores as a value, so a read that fell back cannot
  // be mistaken for one that found its key.
  ProfileRead(std::string section, std::string key, std::optional<std::string> expected,
              std::string fallback = "(default)")
      : section(std::move(section)),
        key(std::move(key)),
        expected(std::move(expected)),
        fallback(std::move(fallback)) {}
  // Compares the fallback as well as the names and the expected value. Our reads of
  // FallbacksComeBackAsPassed need that to stay distinct: seven of them ask for the same key,
  // expect nothing and differ in the fallback alone.
  bool operator==(const ProfileRead&) const = default;

  // Passed to the read exactly as written here, blanks, letter case and line breaks included,
  // since several rows test just those. An empty section name asks for the keys that stand before
  // the first section line.
  std::string section, key;
  /// The value read; nothing: the read gives back the fallback as passed.
  std::optional<std::string> expected;
  // `expected` can hold an altered form of this text even though the key is missing: kernel32 cuts
  // the fallback "Yes  " to "Yes", so that row expects "Yes" and not nothing.
  std::string fallback;
};

/// Where our engine gives other results than kernel32, on purpose.
struct ProfileDeparture {
  // First in the braces, so a departure cannot list its results without putting the reason before
  // them.
  std::string reason;
  /// Our results of the case's writes, in their order; empty: as kernel32's.
  std::vector<bool> writes_succeed;
  /// Our reads, in place of the case's; empty: as kernel32's.
  std::vector<ProfileRead> reads;
  /// The bytes of our file after the writes; nothing: as kernel32's.
  std::optional<std::string> file_after = std::nullopt;
};

// One row of the table, filled by position. A new row should first state what kernel32 gives, and
// add a departure just for the parts in which our engine differs.
struct ProfileCase {
  // The last two parameters have defaults, so a plain row stops after its reads. `file_after` is
  // no parameter: it stays empty unless it is assigned to the finished row, as
  // ProfileEncodingCases does.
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

  // Also becomes the name of the row's file or folder, so it has to be unique in the table and
  // made of characters that a file name may hold on both platforms.
  std::string name;
  // An empty string is not the same as nothing: it makes a file of zero bytes.
  std::optional<std::string> initial;  // nothing: there is no file
  // Later writes work on what earlier ones left. WritesCreateTheFile sets Date in Next twice, and
  // the read expects the second value, "1/3/03".
  std::vector<ProfileWrite> writes;    // made first, in order
  // Made on the file as the row's last write left it, so they show both that a written value can
  // be read back and that its neighbours survived.
  std::vector<ProfileRead> reads;      // then these
  ProfilePlace place;
  // Nothing means that both engines must agree on the whole row. A departure may cover one part
  // alone: the WriteAddsSection rows for marked files leave its writes and reads empty and differ
  // in the file's bytes.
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
  // The path set above already serves kFolder and kFolderAtPath; the other two places replace it.
  switch (c.place) {
    case ProfilePlace::kFolder:
      break;
    case ProfilePlace::kReadOnlyFolder:
      // The subfolder is what becomes read-only, not `folder` itself, so the files of other rows
      // in `folder` are not affected. It takes the row's name without ".ini", and the file inside
      // has a fixed name.
      std::filesystem::create_directory(folder / c.name);
      file = folder / c.name / "loader.ini";
      break;
    case ProfilePlace::kMissingFolder:
      // "missing" is deliberately not created. A row with this place must have no initial text,
      // because WriteFile does not create folders and reports no failure.
      file = folder / "missing" / (c.name + ".ini");
      break;
    case ProfilePlace::kFolderAtPath:
      // The folder takes the full name of the file, ".ini" included, so opening that path as a
      // file has to fail. Rows with this place need an empty `initial` too.
      std::filesystem::create_directory(file);
      break;
  }
  // Kernel32 looks for a profile file without a full path in the Windows directory, so a relative
  // `folder` must not reach it as such.
  std::string path = std::filesystem::absolute(file).string();
  // Written here, while the folder can still be written to; the runner takes the permission away
  // afterwards.
  if (c.initial) TempDir::WriteFile(path, *c.initial);
  return path;
}

/// The rows of 8-bit text.
inline std::vector<ProfileCase> ProfileTextCases() {
  using namespace std::string_literals;
  // Repeats the alphabet, so letters(2047) is exactly the start of letters(3000). A long value
  // that is cut at the right length but from the wrong place therefore still fails the comparison.
  auto letters = [](std::size_t count) {
    std::string text(count, ' ');
    for (std::size_t i = 0; i < count; ++i) text[i] = static_cast<char>('a' + i % 26);
    return text;
  };
  // A value of `total` characters, its quotes included.
  auto quoted = [](std::size_t total) {
    // quoted(2048) is 2046 q's between two quotes. The lengths around the limit matter because
    // kernel32's results do not grow evenly there: 2049 characters hold 2047 q's but read as 2046,
    // while 2050 hold 2048 and read as 2047. `total` must be at least 1, since front() and back()
    // need a character.
    std::string text(total, 'q');
    text.front() = text.back() = '"';
    return text;
  };
  // Each row gives name, initial text, writes, reads and, where needed, place and departure. In a
  // read, {} as the third item means that the key is not found. Texts that hold a NUL carry the s
  // suffix, because a string made from a plain literal ends at its first NUL and the rest of the
  // row's file would be lost. Strings such as "\x1a" are raw bytes in the file, and a hex escape
  // runs on over every hex digit that follows it, so check the next character when editing one.
  std::vector<ProfileCase> cases = {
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
  // None of these rows sets `file_after`, neither for kernel32 nor in a departure: they compare
  // what the calls return, not the bytes that are left.
  return cases;
}

/// A file's bytes: `mark`, then `units` as UTF-16 code units in the byte
/// order given.
inline std::string Utf16FileBytes(std::string_view mark, bool big_endian,
                                  std::u16string_view units) {
  // The mark is copied as bytes that are already in file order, and it may be empty, which gives
  // UTF-16 text without a mark.
  std::string bytes(mark);
  for (char16_t unit : units) {
    // U+0416 splits into high 0x04 and low 0x16, stored as 16 04 in little-endian and 04 16 in
    // big-endian order. Units are taken one by one with no check for pairs, so half a surrogate
    // pair can be put into a file.
    char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
    bytes.push_back(big_endian ? high : low);
    bytes.push_back(big_endian ? low : high);
  }
  return bytes;
}

/// The rows of files in the encodings that a byte-order mark names (UTF-16
/// little- and big-endian, UTF-8), and of UTF-16 without a mark. Both engines
/// agree on ASCII text but for the form of the lines a write adds or keeps;
/// beyond ASCII ours gives and takes UTF-8.
inline std::vector<ProfileCase> ProfileEncodingCases() {
  using namespace std::string_literals;
  // Lets one ASCII text describe the same file in three encodings. `big_endian` has no effect when
  // `utf16` is false.
  struct Encoding {
    std::string name, mark;
    bool utf16, big_endian;

    // Widens char by char, which is right for ASCII alone: where char is signed, the byte \xE9
    // would become the unit 0xFFE9. Text beyond ASCII is therefore given as u"" literals and goes
    // straight to Utf16FileBytes.
    std::u16string Wide(std::string_view ascii) const { return {ascii.begin(), ascii.end()}; }
    /// The file's bytes for ASCII text: the mark, then the text in the encoding.
    std::string File(std::string_view ascii) const {
      // ASCII characters are the same single bytes in UTF-8, so there the text just follows the
      // mark. File("") gives the mark alone, which the OnlyTheMark rows start from.
      return utf16 ? Utf16FileBytes(mark, big_endian, Wide(ascii)) : mark + std::string(ascii);
    }
  };
  // The three marks are the one character U+FEFF in its three encodings. The name begins the names
  // of the rows made from it, which keeps those, and so their files, apart.
  const Encoding utf16le{"Utf16Le", "\xFF\xFE", true, false};
  const Encoding utf16be{"Utf16Be", "\xFE\xFF", true, true};
  const Encoding utf8{"Utf8Mark", "\xEF\xBB\xBF", false, false};
  // `count` is in pieces, not bytes: repeated("\xC3\xA9", 3000) is 6000 bytes.
  auto repeated = [](std::string_view piece, std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) text += piece;
    return text;
  };
  // A piece may be two units long: 1500 times U+1F600 makes 3000 units, enough to pass the limit
  // of 2047.
  auto repeated16 = [](std::u16string_view piece, std::size_t count) {
    std::u16string text;
    for (std::size_t i = 0; i < count; ++i) text += piece;
    return text;
  };

  // Filled through `add`, and not by one braced list as the text rows are, because these rows come
  // from loops and most need kernel32's file bytes as well.
  std::vector<ProfileCase> cases;
  // A row whose file kernel32 leaves as `kernel_file`.
  auto add = [&cases](ProfileCase row, std::optional<std::string> kernel_file) {
    // Assigned after construction because the constructor does not take it. Passing std::nullopt
    // leaves kernel32's file uncompared, for rows that write nothing or whose bytes are not fixed.
    row.file_after = std::move(kernel_file);
    cases.push_back(std::move(row));
  };

  // The first row below has no departure, so both engines must leave the same bytes. That works
  // because its text already has the form kernel32 writes: CRLF, no blank lines and no blanks
  // around "=". The new key n goes after y, at the end of its section and before [B].
  for (const Encoding& e : {utf16le, utf16be, utf8}) {
    // An existing key, a new key, and a key set to the value it has.
    add({e.name + "ReadsAndWritesKeys",
         e.File("[A]\r\nx=1\r\ny=2\r\n[B]\r\nk=v\r\n"),
         {{"A", "x", "3"}, {"A", "n", "new"}, {"B", "k", "v"}},
         {{"A", "x", "3"},
          {"A", "y", "2"},
          {"A", "n", "new"},
          {"B", "k", "v"},
          {"A", "q", {}},
          {"C", "x", {}}}},
        e.File("[A]\r\nx=3\r\ny=2\r\nn=new\r\n[B]\r\nk=v\r\n"));
    // The writes and reads agree; the files differ by the one extra "\r\n" before [B]. Our blank
    // line takes the CRLF that the file already uses.
    add({e.name + "WriteAddsSection",
         e.File("[A]\r\nx=1\r\n"),
         {{"B", "k", "v"}},
         {{"B", "k", "v"}, {"A", "x", "1"}},
         ProfilePlace::kFolder,
         ProfileDeparture{"a new section is set off from the text before it by a blank line, in "
                          "every encoding; kernel32 adds none",
                          {},
                          {},
                          e.File("[A]\r\nx=1\r\n\r\n[B]\r\nk=v\r\n")}},
        e.File("[A]\r\nx=1\r\n[B]\r\nk=v\r\n"));
    // With the mark alone there is no line whose ending a write could follow, so this row fixes
    // what is chosen instead. The file must still begin with the mark, and the lines after it must
    // be in the encoding that the mark names.
    add({e.name + "OnlyTheMark",
         e.File(""),
         {{"A", "x", "2"}},
         {{"A", "x", "2"}, {"A", "y", {}}},
         ProfilePlace::kFolder,
         ProfileDeparture{"a file without a line yet gets LF line endings, as a new file does; "
                          "kernel32 writes CRLF. Both keep the mark",
                          {},
                          {},
                          e.File("[A]\nx=2\n")}},
        e.File("[A]\r\nx=2\r\n"));
    // Even in the changed line just the value is replaced: "x = 1" becomes "x = 2" with its blanks
    // kept, where kernel32 writes "x=2". The text has LF endings and two blank lines so that any
    // rewriting of the whole file shows.
    add({e.name + "WriteKeepsTheFormOfOtherLines",
         e.File("[A]\nx = 1\n\ny=2\n\n[B]\nk=v\n"),
         {{"A", "x", "2"}},
         {{"A", "x", "2"}, {"A", "y", "2"}, {"B", "k", "v"}},
         ProfilePlace::kFolder,
         ProfileDeparture{"a write changes the line of its own key and no other; kernel32 writes "
                          "the whole file anew in its own form: CRLF line endings, no blank "
                          "lines, no blanks around \"=\"",
                          {},
                          {},
                          e.File("[A]\nx = 2\n\ny=2\n\n[B]\nk=v\n")}},
        e.File("[A]\r\nx=2\r\ny=2\r\n[B]\r\nk=v\r\n"));
  }

  // UTF-8 is left out here because our engine converts values for UTF-16 files but takes the bytes
  // of a file with a UTF-8 mark as they are; that encoding has rows of its own further down.
  for (const Encoding& e : {utf16le, utf16be}) {
    auto file = [&e](std::u16string_view units) {
      return Utf16FileBytes(e.mark, e.big_endian, units);
    };
    // Four kinds of character: one that code page 1252 has, one that it lacks, one that takes a
    // surrogate pair, and two lone halves kept apart by "b" so that they do not form a pair. The
    // literal is split before that "b" because it is a hex digit, which the escape \xD800 would
    // otherwise take in.
    const std::u16string text =
        u"[A]\r\ny=caf\u00E9\r\nz=\u0416\r\nw=\U0001F600\r\ns=a\xD800"
        u"b\xDC00"
        u"\r\n";
    add({e.name + "ValuesBeyondAscii",
         file(text),
         {{"A", "e", "\xE9"}, {"A", "u", "caf\xC3\xA9"}},
         {{"A", "y", "caf\xE9"},
          {"A", "z", "?"},
          {"A", "w", "??"},
          {"A", "s", "a?b?"},
          {"A", "e", "\xE9"},
          {"A", "u", "caf\xC3\xA9"}},
         ProfilePlace::kFolder,
         ProfileDeparture{
             "values are UTF-8, the encoding of strings on Linux: a character beyond ASCII "
             "reads as its UTF-8 and is written from it, half a surrogate pair reads as "
             "U+FFFD, and a written byte that is no UTF-8 is stored as U+FFFD; kernel32 takes "
             "and gives the ANSI code page, with \"?\" for what it cannot hold. Both keep half "
             "a surrogate pair in the file",
             {},
             {{"A", "y", "caf\xC3\xA9"},
              {"A", "z", "\xD0\x96"},
              {"A", "w", "\xF0\x9F\x98\x80"},
              {"A", "s",
               "a\xEF\xBF\xBD"
               "b\xEF\xBF\xBD"},
              {"A", "e", "\xEF\xBF\xBD"},
              {"A", "u", "caf\xC3\xA9"}},
             file(text + u"e=\uFFFD\r\nu=caf\u00E9\r\n")}},
        file(text + u"e=\u00E9\r\nu=caf\u00C3\u00A9\r\n"));
    // The limit of 2047 traced for ours: each U+00E9 takes 2 bytes, so 1023 of them fill 2046 and
    // the one byte left holds no other; each U+1F600 takes 4, so 511 fill 2044 and three bytes
    // stay unused. For kernel32 each unit counts as one character, which gives 2047 of \xE9 or
    // "?". The ASCII value x comes out the same in both, 205 times 10 characters cut from 2050 to
    // 2047.
    add({e.name + "LongValues",
         file(u"[A]\r\nx=" + e.Wide(repeated("abcdefghij", 300)) + u"\r\ny=" +
              repeated16(u"\u00E9", 3000) + u"\r\nz=" + repeated16(u"\U0001F600", 1500) + u"\r\n"),
         {},
         {{"A", "x", repeated("abcdefghij", 205).substr(0, 2047)},
          {"A", "y", std::string(2047, '\xE9')},
          {"A", "z", std::string(2047, '?')}},
         ProfilePlace::kFolder,
         ProfileDeparture{"the longest value a read gives is 2047 bytes of UTF-8, cut before a "
                          "character it would split; kernel32 gives 2047 characters of the ANSI "
                          "code page",
                          {},
                          {{"A", "x", repeated("abcdefghij", 205).substr(0, 2047)},
                           {"A", "y", repeated("\xC3\xA9", 1023)},
                           {"A", "z", repeated("\xF0\x9F\x98\x80", 511)}}}},
        std::nullopt);
    // The "2" is appended after the encoding, as one single byte, so the text ends in half a unit.
    // The write changes x, further up, and the stray byte must still be last. Our reads also cover
    // y; kernel32's leave it out, as its value there is not fixed. Since our list replaces the
    // row's whole list, it has to repeat x.
    add({e.name + "OddLastByte",
         file(u"[A]\r\nx=1\r\ny=1") + "2",
         {{"A", "x", "3"}},
         {{"A", "x", "3"}},
         ProfilePlace::kFolder,
         ProfileDeparture{"a last byte that makes no code unit is not read and stays in the file "
                          "as it is; kernel32 reads it as a code unit whose other half is what "
                          "lies in memory past the file's text, and writes that back, so what it "
                          "reads and writes there is not fixed",
                          {},
                          {{"A", "x", "3"}, {"A", "y", "1"}},
                          file(u"[A]\r\nx=3\r\ny=1") + "2"}},
        std::nullopt);
  }

  // Without a mark, UTF-16 is 8-bit text with a NUL in every other byte,
  // for both: no key of it can be read. Our write adds its lines after the
  // last line break (LF, as the first line ends in a lone CR), the
  // little-endian text's last NUL ending in one of its own.
  const std::string unmarked_le = Utf16FileBytes("", false, u"[A]\r\nx=1\r\n");
  // The last line break is the bytes 00 0D 00 0A here, so the text ends exactly at an LF and our
  // write needs one "\n" for the blank line. The little-endian text ends in 0A 00, which leaves a
  // NUL on an unfinished line: one "\n" ends that line and a second makes the blank one.
  const std::string unmarked_be = Utf16FileBytes("", true, u"[A]\r\nx=1\r\n");
  for (const auto& [name, bytes, our_file, kernel_file] :
       {std::tuple{"Utf16LeWithoutAMark"s, unmarked_le, unmarked_le + "\n\n[B]\nk=v\n",
                   "\r\n=\r\n\r\n\r\n[B]\r\nk=v\r\n"s},
        std::tuple{"Utf16BeWithoutAMark"s, unmarked_be, unmarked_be + "\n[B]\nk=v\n",
                   "\r\n\r\n=\r\n\r\n[B]\r\nk=v\r\n"s}}) {
    // The departure has no reads of its own, so both engines must miss x and find k. Reading k
    // back shows that plain 8-bit lines added behind the UTF-16 bytes can still be found.
    add({name,
         bytes,
         {{"B", "k", "v"}},
         {{"A", "x", {}}, {"B", "k", "v"}},
         ProfilePlace::kFolder,
         ProfileDeparture{"a write keeps every byte it does not change; kernel32 writes the whole "
                          "file anew from what it read of it, which leaves nothing of the UTF-16 "
                          "text",
                          {},
                          {},
                          our_file}},
        kernel_file);
  }

  // The value of s holds two bytes, \xFF and \x80, that are no UTF-8, to show what each engine
  // does with them. The text is a constant because our expected file is this same text with two
  // lines added, so any change to an earlier byte fails the row.
  const std::string utf8_text =
      "\xEF\xBB\xBF[A]\r\ny=caf\xC3\xA9\r\nz=\xD0\x96\r\nw=\xF0\x9F\x98\x80\r\ns=a\xFF\x80z\r\n";
  // Kernel32 turns each ANSI character into UTF-8 by itself: \xE9 is stored as C3 A9, and \xC3\xA9
  // as C3 83 C2 A9. Ours stores the written bytes unchanged, even the lone \xE9 for which it puts
  // U+FFFD into a UTF-16 file.
  add({"Utf8MarkValuesBeyondAscii",
       utf8_text,
       {{"A", "e", "\xE9"}, {"A", "u", "caf\xC3\xA9"}},
       {{"A", "y", "caf\xE9"},
        {"A", "z", "?"},
        {"A", "w", "??"},
        {"A", "s", "a??z"},
        {"A", "e", "\xE9"},
        {"A", "u", "caf\xC3\xA9"}},
       ProfilePlace::kFolder,
       ProfileDeparture{"a file with a UTF-8 mark is 8-bit text like any other: names and values "
                        "are its bytes as they are, and a write keeps every byte it does not "
                        "change; kernel32 reads and writes UTF-8 and gives and takes the ANSI code "
                        "page (\"?\" for what that cannot hold), and it writes U+FFFD in place of "
                        "bytes that are no UTF-8",
                        {},
                        {{"A", "y", "caf\xC3\xA9"},
                         {"A", "z", "\xD0\x96"},
                         {"A", "w", "\xF0\x9F\x98\x80"},
                         {"A", "s", "a\xFF\x80z"},
                         {"A", "e", "\xE9"},
                         {"A", "u", "caf\xC3\xA9"}},
                        utf8_text + "e=\xE9\r\nu=caf\xC3\xA9\r\n"}},
      "\xEF\xBB\xBF[A]\r\ny=caf\xC3\xA9\r\nz=\xD0\x96\r\nw=\xF0\x9F\x98\x80\r\n"
      "s=a\xEF\xBF\xBD\xEF\xBF\xBDz\r\ne=\xC3\xA9\r\nu=caf\xC3\x83\xC2\xA9\r\n");
  // Ours cuts at the byte here, unlike in the UTF-16 rows: 1023 times 2 bytes and the first byte
  // of the next character make 2047, and so do 511 times 4 bytes and three more. The expected
  // values therefore end in the broken pieces \xC3 and \xF0\x9F\x98.
  add({"Utf8MarkLongValues",
       "\xEF\xBB\xBF[A]\r\ny=" + repeated("\xC3\xA9", 3000) +
           "\r\nz=" + repeated("\xF0\x9F\x98\x80", 1500) + "\r\n",
       {},
       {{"A", "y", std::string(2047, '\xE9')}, {"A", "z", std::string(2047, '?')}},
       ProfilePlace::kFolder,
       ProfileDeparture{"the longest value a read gives is 2047 bytes, taken as they are (so a "
                        "character may be cut); kernel32 gives 2047 characters of the ANSI code "
                        "page",
                        {},
                        {{"A", "y", repeated("\xC3\xA9", 1023) + "\xC3"},
                         {"A", "z", repeated("\xF0\x9F\x98\x80", 511) + "\xF0\x9F\x98"}}}},
      std::nullopt);
  return cases;
}

/// The table.
inline const std::vector<ProfileCase>& ProfileConformanceCases() {
  // Built on the first call and kept until the program ends, so the reference returned, and
  // references to its rows, stay valid. It is const because every caller gets the same table.
  static const std::vector<ProfileCase> cases = [] {
    std::vector<ProfileCase> all = ProfileTextCases();
    // The returned vector lives until the loop ends and nobody else uses it, so its rows can be
    // moved out. They follow the text rows in the order in which they were added.
    for (ProfileCase& c : ProfileEncodingCases()) all.push_back(std::move(c));
    return all;
  }();
  return cases;
}
