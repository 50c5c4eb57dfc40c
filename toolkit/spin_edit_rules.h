#pragma once
// The count rules of a spin edit, on texts alone.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

/// Whether the field accepts a typed character: the digits, "+", "-", the
/// decimal separator, and control characters other than Enter ("\r").
bool SpinAcceptsCharacter(std::string_view character, std::string_view decimal_separator);

/// The value of the text by the whole-number rule; `fallback` (MinValue)
/// when the rule rejects it. Values out of range come back unchanged.
int32_t SpinValue(std::string_view text, int32_t fallback);

/// The text after one step of `delta` (+increment or -increment): the
/// value plus delta, pulled into min..max, in decimal.
std::string SpinStepText(std::string_view text, int32_t delta, int32_t min_value,
                         int32_t max_value);

/// The text that replaces `text` when the focus leaves the field: the
/// nearer bound's decimal text for a whole number out of range; nothing
/// for a number in range or a text that is no whole number.
std::optional<std::string> SpinTextOnLeave(std::string_view text, int32_t min_value,
                                           int32_t max_value);
