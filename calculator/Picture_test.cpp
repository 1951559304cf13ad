#include "Picture.h"

#include <gtest/gtest.h>

namespace calc {
namespace {

TEST(FitPicture, CentredAndScaledDownProportionally) {
  const struct {
    int w, h, boxW, boxH;
    Rect r;
  } cases[] = {
      {100, 50, 241, 233, {70, 91, 100, 50}},    // smaller: centred, not enlarged
      {241, 233, 241, 233, {0, 0, 241, 233}},    // exact fit
      {482, 233, 241, 233, {0, 58, 241, 117}},   // too wide: width decides (116.5 rounds up)
      {200, 466, 241, 233, {70, 0, 100, 233}},   // too tall: height decides
      {1000, 1000, 241, 233, {4, 0, 233, 233}},  // square into a near-square box
      {5000, 1, 100, 100, {0, 49, 100, 1}},      // a sliver keeps at least one pixel
      {0, 10, 100, 100, {0, 0, 0, 0}},          {10, 10, 0, 100, {0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    Rect r = FitPicture(c.w, c.h, c.boxW, c.boxH);
    EXPECT_EQ(r.x, c.r.x) << c.w << "x" << c.h;
    EXPECT_EQ(r.y, c.r.y) << c.w << "x" << c.h;
    EXPECT_EQ(r.w, c.r.w) << c.w << "x" << c.h;
    EXPECT_EQ(r.h, c.r.h) << c.w << "x" << c.h;
  }
}

}  // namespace
}  // namespace calc
