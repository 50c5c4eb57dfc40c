#include "toolkit/resource_data.h"

#include <gtest/gtest.h>

#include "toolkit/errors.h"

namespace {

TEST(ResourceDataTest, GivesALayoutsBytesAndNamesAMissingResource) {
  EXPECT_EQ(ResourceData("TFRMMAIN").substr(0, 10), "# TFRMMAIN");
  EXPECT_FALSE(FindResourceData("TFRMNOSUCH").has_value());
  try {
    ResourceData("TFRMNOSUCH");
    ADD_FAILURE() << "no error for a missing resource";
  } catch (const EResourceNotFound& error) {
    EXPECT_STREQ(error.what(), "Resource TFRMNOSUCH not found");
  }
}

}  // namespace
