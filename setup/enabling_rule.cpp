/*
 * Builds the flags by comparing each zero-based box index with the count.
 */
#include "setup/enabling_rule.h"

std::optional<std::array<bool, 5>> EditBoxesEnabledFor(int32_t count) {
  if (count < 1 || count > 5) return std::nullopt;
  std::array<bool, 5> enabled{};
  for (int32_t k = 0; k < 5; ++k) enabled[k] = k < count;
  return enabled;
}
