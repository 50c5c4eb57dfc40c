/*
 * Recognises letters by plain character ranges, so no locale takes part; the functions for whole
 * texts and the comparison apply the single-character ones byte by byte.
 */
#include "base/ascii_case.h"

#include <algorithm>

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string AsciiLowerCase(std::string_view text) {
  std::string folded(text);
  std::transform(folded.begin(), folded.end(), folded.begin(), AsciiLower);
  return folded;
}

std::string AsciiUpperCase(std::string_view text) {
  std::string folded(text);
  std::transform(folded.begin(), folded.end(), folded.begin(), AsciiUpper);
  return folded;
}

bool AsciiEqualIgnoringCase(std::string_view a, std::string_view b) {
  // Given both ends, std::equal also compares the lengths, so "Next" and "Nex" differ.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return AsciiLower(x) == AsciiLower(y); });
}
