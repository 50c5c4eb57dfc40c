/*
 * Compares the wording of the error box, the last-resort box and DescribeError with full literal
 * strings, so that a changed space or stop shows up.
 */
#include "toolkit/error_text.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "base/exceptions.h"

namespace {

TEST(ErrorTextTest, ErrorBoxAppendsAFullStopAfterCharactersAboveIt) {
  struct Case {
    const char* message;
    const char* text;
  };
  // The rows lie on both sides of "." (0x2E): "/" is 0x2F and gets the stop, while "," (0x2C) and
  // "-" (0x2D) do not.
  const Case cases[] = {
      {"Unable to write to /x/tolvane-loader.ini", "Unable to write to /x/tolvane-loader.ini."},
      {"a9", "a9."},
      {"a/", "a/."},
      {"a:", "a:."},
      {"a?", "a?."},
      {"done.", "done."},
      {"stop!", "stop!"},
      {"a,", "a,"},
      {"(a)", "(a)"},
      {"a ", "a "},
      {"", ""},
      {"-", "-"},  // "-" comes before "."
  };
  for (const Case& c : cases) EXPECT_EQ(ErrorBoxText(c.message), c.text) << c.message;
}

TEST(ErrorTextTest, LastResortTextNamesKindModuleAddressAndMessage) {
  // 0x4a2f0 has five digits, so 0004A2F0 shows both the zero padding and the capitals.
  EXPECT_EQ(LastResortText("ELayoutError", "tolvane-loader", 0x4a2f0, "TFRMMAIN line 3: bad"),
            "Exception ELayoutError in module tolvane-loader at 0004A2F0.\nTFRMMAIN line 3: bad.");
  // Unlike the error box, a full stop follows "!" and ")" as well; none after ".".
  EXPECT_EQ(LastResortText("E", "m", 1, "stop!"), "Exception E in module m at 00000001.\nstop!.");
  EXPECT_EQ(LastResortText("E", "m", 1, "(a)"), "Exception E in module m at 00000001.\n(a).");
  EXPECT_EQ(LastResortText("E", "m", 1, "done."), "Exception E in module m at 00000001.\ndone.");
  // The line break stays even when no message follows it.
  EXPECT_EQ(LastResortText("E", "m", 1, ""), "Exception E in module m at 00000001.\n");
}

TEST(ErrorTextTest, DescribesOurKindsByClassNameAndOthersByType) {
  // The generic parameter keeps each error's own type; taking a base class by value would slice
  // off the kind.
  auto describe = [](auto error) { return DescribeError(std::make_exception_ptr(error)); };
  ErrorDescription ini = describe(EIniFileException("Unable to write to x"));
  EXPECT_EQ(ini.kind, "EIniFileException");
  EXPECT_EQ(ini.message, "Unable to write to x");
  EXPECT_EQ(describe(std::out_of_range("far")).kind, "std::out_of_range");
  // An int has neither a class name nor a what(), hence the general kind and the empty message.
  ErrorDescription unknown = describe(42);
  EXPECT_EQ(unknown.kind, "Exception");
  EXPECT_EQ(unknown.message, "");
}

}  // namespace
