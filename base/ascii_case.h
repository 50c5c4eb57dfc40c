#pragma once
// Case folding of the ASCII letters alone: "A".."Z" and "a".."z" change
// case; every other byte, a letter of another alphabet or a byte of a
// multi-byte character, stays as it is, whatever the locale.

#include <string>
#include <string_view>

/// `c` with "A".."Z" turned into "a".."z".
char AsciiLower(char c);
/// `c` with "a".."z" turned into "A".."Z".
char AsciiUpper(char c);

/// `text` with every byte passed through AsciiLower.
std::string AsciiLowerCase(std::string_view text);
/// `text` with every byte passed through AsciiUpper.
std::string AsciiUpperCase(std::string_view text);

/// True when the texts differ at most in the case of ASCII letters.
bool AsciiEqualIgnoringCase(std::string_view a, std::string_view b);
