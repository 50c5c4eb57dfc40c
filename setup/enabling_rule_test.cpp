/*
 * Checks the enabling rule at both ends and the middle of its range, then just outside it and at
 * the largest int32_t.
 */
#include "setup/enabling_rule.h"

#include <gtest/gtest.h>

namespace {

TEST(EnablingRuleTest, TheFirstCountBoxesAreEnabled) {
  using Boxes = std::array<bool, 5>;
  EXPECT_EQ(EditBoxesEnabledFor(1), (Boxes{true, false, false, false, false}));
  EXPECT_EQ(EditBoxesEnabledFor(3), (Boxes{true, true, true, false, false}));
  EXPECT_EQ(EditBoxesEnabledFor(5), (Boxes{true, true, true, true, true}));
  for (int32_t out_of_range : {0, -1, 6, 2147483647}) {
    EXPECT_EQ(EditBoxesEnabledFor(out_of_range), std::nullopt) << out_of_range;
  }
}

}  // namespace
