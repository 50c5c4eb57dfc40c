#pragma once
// The whole-number rule shared by the settings file and the count field:
// decimal with an optional sign, or hexadecimal after "$", "x" or "0x".

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

/// The 32-bit value the text stands for, or nothing when the rule rejects it.
std::optional<int32_t> ParseWholeNumber(std::string_view text);

/// Decimal text: "-" before a negative value, no leading zeros.
std::string WholeNumberText(int32_t value);
