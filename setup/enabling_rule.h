#pragma once
// The enabling rule of the New User window: the count decides which of the
// five edit boxes take part.

#include <array>
#include <cstdint>
#include <optional>

/// For a count of 1 to 5, the enabled state of Edit1 to Edit5 (the first
/// `count` enabled, the rest disabled); nothing for any other count, which
/// leaves the boxes as they are.
std::optional<std::array<bool, 5>> EditBoxesEnabledFor(int32_t count);
