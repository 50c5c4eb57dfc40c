/*
 * Works on texts and bounds alone, with ParseWholeNumber deciding what counts as a number. A text
 * it rejects steps from min_value, yet stays as it is when the focus leaves.
 */
#include "toolkit/spin_edit_rules.h"

#include <algorithm>

#include "base/whole_number.h"

bool SpinAcceptsCharacter(std::string_view character, std::string_view decimal_separator) {
  // Compared whole and first, because a separator of several bytes would fail the size test below.
  if (character == decimal_separator) return true;
  if (character.size() != 1) return false;
  unsigned char c = static_cast<unsigned char>(character[0]);
  if (c == '\r') return false;
  return (c >= '0' && c <= '9') || c == '+' || c == '-' || c < 0x20 || c == 0x7f;
}

int32_t SpinValue(std::string_view text, int32_t fallback) {
  return ParseWholeNumber(text).value_or(fallback);
}

std::string SpinStepText(std::string_view text, int32_t delta, int32_t min_value,
                         int32_t max_value) {
  // Widened to 64 bits, as 2147483647 + 1 would overflow int32_t; after the clamp the result fits
  // again.
  int64_t stepped = int64_t{SpinValue(text, min_value)} + delta;
  return WholeNumberText(static_cast<int32_t>(std::clamp<int64_t>(stepped, min_value, max_value)));
}

std::optional<std::string> SpinTextOnLeave(std::string_view text, int32_t min_value,
                                           int32_t max_value) {
  auto value = ParseWholeNumber(text);
  if (!value) return std::nullopt;
  if (*value < min_value) return WholeNumberText(min_value);
  if (*value > max_value) return WholeNumberText(max_value);
  return std::nullopt;
}
