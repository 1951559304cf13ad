#include "MessagePump.h"

#include <gtest/gtest.h>

TEST(WaitStep, TenthClampedToOneAndTwentyFive) {
  const int table[][2] = {{250, 25}, {30, 3}, {0, 1}, {5, 1}, {10, 1}, {1000, 25}, {-5, 1}};
  for (const auto& c : table) EXPECT_EQ(c[1], WaitStep(c[0])) << c[0];
}
