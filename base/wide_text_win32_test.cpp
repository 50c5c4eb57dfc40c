#include "base/wide_text_win32.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

namespace {

struct Utf8Case {
  const char* name;
  std::string utf8;
  std::wstring wide;
};

const std::vector<Utf8Case> kUtf8Cases = {
    {"nothing", "", L""},
    {"ASCII", "C:\\Tools\\tolvane-loader.ini", L"C:\\Tools\\tolvane-loader.ini"},
    {"two-byte characters", "Bj\xc3\xb6rk \xc3\xa9t\xc3\xa9", L"Bj\u00f6rk \u00e9t\u00e9"},
    {"three-byte characters", "\xe4\xb8\xad\xe6\x96\x87", L"\u4e2d\u6587"},
    {"a character beyond the first plane", "a\xf0\x9f\x98\x80z", L"a\xd83d\xde00z"},
    {"a NUL inside", std::string("a\0b", 3), std::wstring(L"a\0b", 3)},
};

TEST(WideText, Utf8AndUtf16ReadBackAsEachOther) {
  for (const Utf8Case& row : kUtf8Cases) {
    EXPECT_EQ(WideFromUtf8(row.utf8), row.wide) << row.name;
    EXPECT_EQ(Utf8FromWide(row.wide), row.utf8) << row.name;
  }
}

TEST(WideText, BytesOfNoValidSequenceBecomeTheReplacementCharacter) {
  struct Case {
    const char* name;
    std::string utf8;
    std::wstring wide;
  };
  const std::vector<Case> cases = {
      {"a lone continuation byte", "a\x80z", L"a\ufffdz"},
      {"a byte never in UTF-8", "a\xffz", L"a\ufffdz"},
      {"a sequence cut off at the end", "ab\xe4\xb8", L"ab\ufffd"},
  };
  for (const Case& row : cases) {
    const std::wstring wide = WideFromUtf8(row.utf8);
    EXPECT_EQ(wide.substr(0, 2), row.wide.substr(0, 2)) << row.name;
    EXPECT_NE(wide.find(L'\ufffd'), std::wstring::npos) << row.name;
    EXPECT_EQ(wide.back(), row.wide.back()) << row.name;
  }
}

// The ANSI code page of the test's system, Western European (1252): the A
// functions' own conversion, "?" for what it cannot spell.
TEST(WideText, AnsiIsTheCodePageOfTheAFunctions) {
  if (GetACP() != 1252) GTEST_SKIP() << "the ANSI code page is " << GetACP();
  EXPECT_EQ(WideFromAnsi(""), L"");
  EXPECT_EQ(WideFromAnsi("caf\xe9 \x80"), L"caf\u00e9 \u20ac");
  EXPECT_EQ(AnsiFromWide(L"caf\u00e9 \u20ac"), "caf\xe9 \x80");
  EXPECT_EQ(AnsiFromWide(L""), "");
  EXPECT_EQ(AnsiFromWide(L"\u4e2d"), "?");
  // The file's bytes as the A functions would hand them on, and back.
  const std::string settings_value = "C:\\Program Files\\\xc4rger\\tool.exe";
  EXPECT_EQ(AnsiFromWide(WideFromAnsi(settings_value)), settings_value);
}

}  // namespace
