// Fuzz target: the whole-number rule (base/whole_number.h).
//
// Input: any text. Its first four bytes are also taken as a 32-bit number.
//
// Properties:
//  - the rule agrees with a plain reading of it, done here with the standard
//    library's number reading: leading spaces, then a sign and decimal
//    digits within 32 bits, or "$", "x", "X", "0x", "0X" and up to 32 bits of
//    hexadecimal digits taken as a signed number; nothing after the digits;
//  - the decimal text of any 32-bit number reads as that number, also after
//    blanks and a "+", and so do its hexadecimal texts;
//  - the decimal text has no leading zeros, and "-" only before a negative
//    number.

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "base/whole_number.h"
#include "fuzz/property.h"

namespace {

bool AllOf(std::string_view text, bool (*digit)(char)) {
  if (text.empty()) return false;
  for (char c : text) {
    if (!digit(c)) return false;
  }
  return true;
}

bool IsDecimal(char c) { return c >= '0' && c <= '9'; }
bool IsHexadecimal(char c) {
  return IsDecimal(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The rule, read off its statement.
std::optional<int32_t> Expected(std::string_view text) {
  text.remove_prefix(std::min(text.find_first_not_of(' '), text.size()));
  for (std::string_view prefix : {"0x", "0X", "$", "x", "X"}) {
    if (text.substr(0, prefix.size()) != prefix) continue;
    std::string_view digits = text.substr(prefix.size());
    uint64_t bits = 0;
    if (!AllOf(digits, IsHexadecimal)) return std::nullopt;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), bits, 16);
    if (error != std::errc() || bits > 0xFFFFFFFFu) return std::nullopt;
    return static_cast<int32_t>(static_cast<uint32_t>(bits));
  }
  bool negative = !text.empty() && text.front() == '-';
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) text.remove_prefix(1);
  if (!AllOf(text, IsDecimal)) return std::nullopt;
  int64_t magnitude = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
  if (error != std::errc()) return std::nullopt;
  int64_t value = negative ? -magnitude : magnitude;
  if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
  return static_cast<int32_t>(value);
}

std::string Hex(const char* format, int32_t value) {
  char text[32];
  std::snprintf(text, sizeof text, format, static_cast<unsigned>(static_cast<uint32_t>(value)));
  return text;
}

void CheckNumber(int32_t value) {
  const std::string text = WholeNumberText(value);
  Require(ParseWholeNumber(text) == value, "the decimal text of a number reads as the number");
  Require(ParseWholeNumber("  " + text) == value, "leading blanks are skipped");
  if (value >= 0) Require(ParseWholeNumber("+" + text) == value, "a plus sign is taken");
  Require((value < 0) == (text.front() == '-'), "a minus sign only before a negative number");
  std::string_view digits = value < 0 ? std::string_view(text).substr(1) : text;
  Require(digits == "0" || digits.front() != '0', "no leading zeros");
  for (const char* format : {"$%X", "$%08x", "x%x", "X%X", "0x%x", "0X%08X"}) {
    Require(ParseWholeNumber(Hex(format, value)) == value, "hexadecimal texts read back");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  Require(ParseWholeNumber(text) == Expected(text), "the rule as stated");
  int32_t value = 0;
  std::memcpy(&value, data, std::min(size, sizeof value));
  CheckNumber(value);
  return 0;
}
