// The settings file's encodings on Linux: UTF-16 files with a byte-order
// mark are read as text and written back in their own encoding and mark;
// every other file, one with a UTF-8 mark included, is taken byte for byte.

#include <gtest/gtest.h>

#include <string>

#include "settings/ini_file_posix.h"
#include "settings/testing/temp_dir.h"

using namespace std::string_literals;

namespace {

// The file's bytes for UTF-16 code units in the byte order of `mark`.
std::string Utf16(std::u16string_view units, std::string_view mark) {
  bool big_endian = mark == "\xFE\xFF";
  std::string bytes(mark);
  for (char16_t unit : units) {
    char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
    bytes.push_back(big_endian ? high : low);
    bytes.push_back(big_endian ? low : high);
  }
  return bytes;
}

class Utf16FileTest : public ::testing::TestWithParam<const char*> {
 protected:
  std::string Bytes(std::u16string_view units) const { return Utf16(units, GetParam()); }

  TempDir dir_;
  std::string file_ = dir_.File("loader.ini");
};

TEST_P(Utf16FileTest, IsReadAsTextAndWrittenInItsOwnEncoding) {
  TempDir::WriteFile(file_, Bytes(u"[A]\r\nx=1\r\ny=caf\u00E9\r\nz=\u0416\r\nw=\U0001F600\r\n"));
  // Values are given as UTF-8.
  EXPECT_EQ(ReadIniFileValue(file_, "A", "x"), "1");
  EXPECT_EQ(ReadIniFileValue(file_, "A", "y"), "caf\xC3\xA9");
  EXPECT_EQ(ReadIniFileValue(file_, "A", "z"), "\xD0\x96");
  EXPECT_EQ(ReadIniFileValue(file_, "A", "w"), "\xF0\x9F\x98\x80");

  ASSERT_TRUE(WriteIniFileValue(file_, "A", "x", "2"));         // an existing key
  ASSERT_TRUE(WriteIniFileValue(file_, "A", "n", "new"));       // a new key
  ASSERT_TRUE(WriteIniFileValue(file_, "B", "k", "v"));         // a new section
  ASSERT_TRUE(WriteIniFileValue(file_, "A", "e", "\xC3\xA9"));  // UTF-8 in
  ASSERT_TRUE(WriteIniFileValue(file_, "A", "bad",
                                "a\xFF"
                                "b"));  // no UTF-8
  EXPECT_EQ(TempDir::ReadFile(file_),
            Bytes(u"[A]\r\nx=2\r\ny=caf\u00E9\r\nz=\u0416\r\nw=\U0001F600\r\nn=new\r\n"
                  u"e=\u00E9\r\nbad=a\uFFFDb\r\n\r\n[B]\r\nk=v\r\n"));
  EXPECT_EQ(ReadIniFileValue(file_, "A", "e"), "\xC3\xA9");
  EXPECT_EQ(ReadIniFileValue(file_, "B", "k"), "v");
}

TEST_P(Utf16FileTest, WhatMakesNoCharacterStaysInTheFile) {
  // A lone surrogate and a last odd byte: read as U+FFFD, kept as they are.
  std::u16string units = u"[A]\r\ns=a";
  units += static_cast<char16_t>(0xD800);
  units += u"b\r\nx=1\r\n";
  TempDir::WriteFile(file_, Bytes(units) + "z");
  EXPECT_EQ(ReadIniFileValue(file_, "A", "s"),
            "a\xEF\xBF\xBD"
            "b");
  ASSERT_TRUE(WriteIniFileValue(file_, "A", "x", "2"));
  units.replace(units.find(u"x=1"), 3, u"x=2");
  EXPECT_EQ(TempDir::ReadFile(file_), Bytes(units) + "z");
}

TEST_P(Utf16FileTest, LongValueIsCutBeforeACharacterItWouldSplit) {
  TempDir::WriteFile(file_, Bytes(u"[A]\r\nx=" + std::u16string(3000, u'\u00E9') + u"\r\n"));
  std::string expected;
  for (int i = 0; i < 1023; ++i) expected += "\xC3\xA9";  // 2046 bytes: no half of the 1024th
  EXPECT_EQ(ReadIniFileValue(file_, "A", "x"), expected);
}

TEST_P(Utf16FileTest, FileOfOnlyTheMarkGetsItsFirstLinesInUtf16) {
  TempDir::WriteFile(file_, GetParam());
  ASSERT_TRUE(WriteIniFileValue(file_, "A", "x", "1"));
  EXPECT_EQ(TempDir::ReadFile(file_), Bytes(u"[A]\nx=1\n"));
}

INSTANTIATE_TEST_SUITE_P(ByteOrders, Utf16FileTest, ::testing::Values("\xFF\xFE", "\xFE\xFF"),
                         [](const auto& info) {
                           return std::string(info.param) == "\xFF\xFE" ? "LittleEndian"
                                                                        : "BigEndian";
                         });

TEST(Utf8File, MarkAndBytesStayAsTheyAre) {
  TempDir dir;
  std::string file = dir.File("loader.ini");
  TempDir::WriteFile(file, "\xEF\xBB\xBF[A]\r\ny=caf\xC3\xA9\r\n");
  EXPECT_EQ(ReadIniFileValue(file, "A", "y"), "caf\xC3\xA9");
  ASSERT_TRUE(WriteIniFileValue(file, "A", "e", "\xE9"));  // a byte that is no UTF-8: as it is
  EXPECT_EQ(TempDir::ReadFile(file), "\xEF\xBB\xBF[A]\r\ny=caf\xC3\xA9\r\ne=\xE9\r\n");
  EXPECT_EQ(ReadIniFileValue(file, "A", "e"), "\xE9");
}

TEST(Utf16WithoutMark, IsTakenAsBytes) {
  // As for kernel32: without a mark there is no UTF-16.
  TempDir dir;
  std::string file = dir.File("loader.ini");
  std::string bytes = Utf16(u"[A]\r\nx=1\r\n", "");
  TempDir::WriteFile(file, bytes);
  EXPECT_EQ(ReadIniFileValue(file, "A", "x"), std::nullopt);
  ASSERT_TRUE(WriteIniFileValue(file, "A", "x", "2"));
  EXPECT_EQ(TempDir::ReadFile(file).substr(0, bytes.size()), bytes);
}

}  // namespace
