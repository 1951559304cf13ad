/*
 * Checks that TResult and TResultOf report success, carry their reason, and mark failures that
 * were given no words.
 */
#include "Result.h"

#include <gtest/gtest.h>

namespace stub {

namespace {

// Odd n fails through the implicit conversion from TResult; even n converts to a success holding n
// / 2.
stub::TResultOf<int> Half(int n) {
  if (n % 2 != 0) return stub::TResult::Fail(std::to_string(n) + " is odd");
  return n / 2;
}

TEST(Result, SuccessAndFailureCarryTheirReason) {
  EXPECT_TRUE(stub::TResult::Ok());
  EXPECT_EQ(stub::TResult::Ok().Reason(), "");
  EXPECT_FALSE(stub::TResult::Ok().Explained());
  stub::TResult bad = stub::TResult::Fail("disk full");
  EXPECT_FALSE(bad);
  EXPECT_EQ(bad.Reason(), "disk full");
  EXPECT_TRUE(bad.Explained());
  // A failure with nothing said still fails, and says it said nothing.
  stub::TResult silent = stub::TResult::Fail("");
  EXPECT_FALSE(silent);
  EXPECT_FALSE(silent.Reason().empty());
  EXPECT_FALSE(silent.Explained());
  // Copies keep both.
  const stub::TResultOf<int> carried = silent;
  EXPECT_FALSE(carried);
  EXPECT_FALSE(carried.Explained());
  EXPECT_EQ(carried.Reason(), silent.Reason());
}

TEST(Result, ValueOrReason) {
  // Half(8) passes 8 % 2 == 0, so the result holds the value 4.
  stub::TResultOf<int> even = Half(8);
  ASSERT_TRUE(even);
  EXPECT_EQ(even.Value(), 4);
  stub::TResultOf<int> odd = Half(7);
  EXPECT_FALSE(odd);
  EXPECT_EQ(odd.Reason(), "7 is odd");
  // A failed TResultOf holds the default-constructed int, so Value() reads 0 instead of failing.
  EXPECT_EQ(odd.Value(), 0);
}

}  // namespace

}  // namespace stub
