/*
 * Converts between texts and 32-bit whole numbers. ParseWholeNumber skips leading spaces, tries
 * the hexadecimal prefixes and otherwise reads a signed decimal. Both ways end in ReadDigits,
 * which takes the whole remaining text or nothing.
 */
#include "base/whole_number.h"

namespace {

int DigitValue(char c, int base) {
  int value = -1;
  if (c >= '0' && c <= '9')
    value = c - '0';
  else if (c >= 'a' && c <= 'f')
    value = c - 'a' + 10;
  else if (c >= 'A' && c <= 'F')
    value = c - 'A' + 10;
  // A character that is no digit leaves -1, which passes this test unchanged; "a" is 10 and so is
  // rejected in base 10.
  return value < base ? value : -1;
}

// Reads all of `digits` in `base` into at most `limit`; nothing when a
// character is no digit, there is none, or the value passes the limit.
std::optional<uint64_t> ReadDigits(std::string_view digits, int base, uint64_t limit) {
  if (digits.empty()) return std::nullopt;
  uint64_t value = 0;
  for (char c : digits) {
    int digit = DigitValue(c, base);
    if (digit < 0) return std::nullopt;
    value = value * base + digit;
    // Checked after each digit: the value stays below 2^32 between steps, so the next
    // multiplication cannot overflow 64 bits, however long the text.
    if (value > limit) return std::nullopt;
  }
  return value;
}

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

}  // namespace

std::optional<int32_t> ParseWholeNumber(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);

  for (std::string_view prefix : {"0x", "0X", "$", "x", "X"}) {
    if (StartsWith(text, prefix)) {
      auto bits = ReadDigits(text.substr(prefix.size()), 16, 0xFFFFFFFFu);
      if (!bits) return std::nullopt;
      // Keeps the bit pattern: $FFFFFFFF becomes -1.
      return static_cast<int32_t>(static_cast<uint32_t>(*bits));
    }
  }

  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  // The negative side reaches one further. 2147483648 does not fit in int32_t, so it is negated in
  // 64 bits and narrowed afterwards.
  auto magnitude = ReadDigits(text, 10, negative ? 2147483648u : 2147483647u);
  if (!magnitude) return std::nullopt;
  int64_t value = negative ? -static_cast<int64_t>(*magnitude) : static_cast<int64_t>(*magnitude);
  return static_cast<int32_t>(value);
}

std::string WholeNumberText(int32_t value) { return std::to_string(value); }
