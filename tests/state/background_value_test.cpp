#include "state/background_value.h"

#include <gtest/gtest.h>

namespace vorella {
namespace {

TEST(Twinkle, ValueRuleExample) {
  EXPECT_EQ(background_value_of({32, 16, 63}), 4'132'896.0f);
  EXPECT_EQ(background_value_of({5, 12, 40}), 2'624'517.0f);
  EXPECT_EQ(background_value_of({256, 0, 0}), 256.0f);
  EXPECT_EQ(background_value_of({0, 128, 0}), -32768.0f);  // the first sum wraps in 16 bits
}

}  // namespace
}  // namespace vorella
