/*
 * Checks the encoding functions against literal byte strings. A shared table pairs UTF-16 units
 * with the UTF-8 they are held as and drives both directions, in both byte orders; the remaining
 * tests cover marks, odd bytes, malformed UTF-8 and cut-off ends. Le and Swapped build the UTF-16
 * input independently of the code under test.
 */
#include "settings/text_encoding.h"

#include <gtest/gtest.h>

#include <string>

using namespace std::string_literals;

namespace {

// UTF-16 little-endian bytes of the code units.
std::string Le(std::u16string_view units) {
  std::string bytes;
  for (char16_t unit : units) {
    bytes.push_back(static_cast<char>(unit & 0xFF));
    bytes.push_back(static_cast<char>(unit >> 8));
  }
  return bytes;
}

// Swapping the two bytes of each unit turns Le's output into big-endian.
std::string Swapped(std::string bytes) {
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) std::swap(bytes[i], bytes[i + 1]);
  return bytes;
}

TEST(TextEncoding, OnlyAUtf16MarkMakesUtf16) {
  EXPECT_EQ(DetectFileEncoding("\xFF\xFE[A]"), FileEncoding::kUtf16Le);
  EXPECT_EQ(DetectFileEncoding("\xFE\xFF"), FileEncoding::kUtf16Be);
  EXPECT_EQ(DetectFileEncoding("\xEF\xBB\xBF[A]"), FileEncoding::kBytes);
  EXPECT_EQ(DetectFileEncoding(Le(u"[A]")), FileEncoding::kBytes);  // no mark
  EXPECT_EQ(DetectFileEncoding("\xFF"), FileEncoding::kBytes);
  EXPECT_EQ(DetectFileEncoding(""), FileEncoding::kBytes);
}

struct Utf16Case {
  const char* name;
  std::u16string units;
  std::string utf8;  // what the text is held as
};

// In "two highs" D800 is lone and takes three bytes, while D801 pairs with DC00 to make U+10400.
// Some literals are broken in two because a following "b" would be read as part of the hex escape.
const Utf16Case kUtf16Cases[] = {
    {"ascii", u"[A]\r\nx=1\r\n", "[A]\r\nx=1\r\n"},
    {"latin", u"caf\u00E9", "caf\xC3\xA9"},
    {"cyrillic", u"\u0416", "\xD0\x96"},
    {"pair", u"\U0001F600", "\xF0\x9F\x98\x80"},
    {"nul", std::u16string(u"a\0b", 3), "a\0b"s},
    {"lone high", std::u16string{u'a', 0xD800, u'b'},
     "a\xED\xA0\x80"
     "b"},
    {"lone low", std::u16string{0xDC00, u'b'},
     "\xED\xB0\x80"
     "b"},
    {"high at end", std::u16string{u'a', 0xDBFF}, "a\xED\xAF\xBF"},
    {"two highs", std::u16string{0xD800, 0xD801, 0xDC00}, "\xED\xA0\x80\xF0\x90\x90\x80"},
};

TEST(TextEncoding, Utf16DecodesToUtf8AndEncodesBackToTheSameUnits) {
  for (const Utf16Case& test : kUtf16Cases) {
    for (FileEncoding encoding : {FileEncoding::kUtf16Le, FileEncoding::kUtf16Be}) {
      std::string bytes = Le(test.units);
      if (encoding == FileEncoding::kUtf16Be) bytes = Swapped(bytes);
      // Whole, and split after every byte.
      for (std::size_t split = 0; split <= bytes.size(); ++split) {
        // A fresh decoder for each split, since the state carried between the two pieces is what
        // is tested. The first and last splits pass an empty piece.
        Utf16Decoder decoder(encoding);
        std::string text;
        decoder.Decode(std::string_view(bytes).substr(0, split), text);
        decoder.Decode(std::string_view(bytes).substr(split), text);
        EXPECT_EQ(decoder.Finish(text), std::nullopt);
        EXPECT_EQ(text, test.utf8) << test.name << " split at " << split;
      }
      std::string encoded;
      // Encodes the table's text and not the decoder's result, so an error in one direction cannot
      // hide one in the other.
      EncodeUtf16(test.utf8, encoding, encoded);
      EXPECT_EQ(encoded, bytes) << test.name;
    }
  }
}

TEST(TextEncoding, OddLastByteIsGivenBack) {
  Utf16Decoder decoder(FileEncoding::kUtf16Le);
  std::string text;
  decoder.Decode(Le(u"ab") + "z", text);
  EXPECT_EQ(decoder.Finish(text), 'z');
  EXPECT_EQ(text, "ab");
}

// FF can start no sequence and C3 lacks its second byte, so each gives one U+FFFD.
TEST(TextEncoding, BytesThatAreNoUtf8EncodeAsReplacementCharacters) {
  std::string encoded;
  EncodeUtf16(
      "a\xFF"
      "b\xC3",
      FileEncoding::kUtf16Le, encoded);
  EXPECT_EQ(encoded, Le(u"a\uFFFDb\uFFFD"));
}

TEST(TextEncoding, ValidUtf8ReplacesWhatIsNoCharacter) {
  // The number of replacements follows how far a sequence was valid. E2 82 is a valid beginning
  // and counts once, whereas F4 90 fails at its second byte, so F4 and the three bytes after it
  // are replaced one by one.
  const std::pair<std::string, std::string> cases[] = {
      {"plain \xC3\xA9\xF0\x9F\x98\x80", "plain \xC3\xA9\xF0\x9F\x98\x80"},
      {"a\xFF"
       "b",
       "a\xEF\xBF\xBD"
       "b"},
      {"\xC3", "\xEF\xBF\xBD"},  // cut short
      {"\xE2\x82"
       "x",
       "\xEF\xBF\xBD"
       "x"},                                     // cut short: one replacement
      {"\xED\xA0\x80", "\xEF\xBF\xBD"},          // a lone surrogate
      {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},  // an overlong form
      {"\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // beyond U+10FFFF
  };
  for (const auto& [text, valid] : cases) EXPECT_EQ(ValidUtf8(text), valid) << text;
}

// The cut cases drop back to the length before the lead byte; a complete last character is kept.
TEST(TextEncoding, WholeUtf8LengthDropsACutCharacter) {
  EXPECT_EQ(WholeUtf8Length("ab"), 2u);
  EXPECT_EQ(WholeUtf8Length("a\xC3\xA9"), 3u);
  EXPECT_EQ(WholeUtf8Length("a\xC3"), 1u);
  EXPECT_EQ(WholeUtf8Length("a\xF0\x9F\x98"), 1u);
  EXPECT_EQ(WholeUtf8Length("a\xF0\x9F\x98\x80"), 5u);
  EXPECT_EQ(WholeUtf8Length(""), 0u);
}

}  // namespace
