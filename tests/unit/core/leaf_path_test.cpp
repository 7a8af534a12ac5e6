// The leaf's path: each frame's rectangle against an independent computation, at the edges of
// rounding and sway.
#include "animation/leaf_path.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>

namespace {

// The same path in plain doubles, with the same order of operations: for these frame values
// double arithmetic gives the same rectangles, so it serves as an independent check.
TRect LeafRectInDoubles(int i) {
  const double x = i / 10.0;
  const double theta = ((3.5 * x) / 500) * 2 * 3.14;
  const double s = std::sin(theta);
  auto round_even = [](double v) { return static_cast<std::int32_t>(std::nearbyint(v)); };
  return TRect{round_even(x - s * (x / 2)), round_even(x), round_even((x + 500) - s * (x / 2)),
               round_even(x + 300)};
}

struct EdgeCase {
  int i;
  TRect expected;
};

TEST(LeafRect, EdgeCasesOfRoundingAndSway) {
  const EdgeCase cases[] = {
      {5000, {497, 500, 997, 800}}, {4985, {479, 498, 979, 798}},  {4667, {234, 467, 734, 767}},
      {4525, {257, 452, 757, 752}}, {3973, {593, 397, 1093, 697}}, {3954, {592, 395, 1092, 695}},
      {2288, {297, 229, 797, 529}}, {1535, {119, 154, 619, 454}},  {238, {13, 24, 513, 324}},
      {25, {2, 2, 502, 302}},       {15, {1, 2, 501, 302}},        {5, {0, 0, 500, 300}},
      {0, {0, 0, 500, 300}},        {4455, {296, 446, 796, 746}},  {4500, {269, 450, 769, 750}},
  };
  for (const EdgeCase& c : cases) EXPECT_EQ(LeafRect(c.i), c.expected) << "frame value " << c.i;
}

TEST(LeafRect, EveryFrameOfBothSweepsMatchesAnIndependentComputation) {
  ASSERT_EQ(std::fegetround(), FE_TONEAREST);
  int frames = 0;
  for (const LeafSweep& sweep : {kRisingSweep, kFallingSweep}) {
    for (const int i : sweep.Frames()) {
      const TRect r = LeafRect(i);
      ++frames;
      ASSERT_EQ(r, LeafRectInDoubles(i)) << "frame value " << i;
      ASSERT_EQ(r.Width(), kLeafPictureWidth) << "frame value " << i;
      ASSERT_EQ(r.Height(), kLeafPictureHeight) << "frame value " << i;
      ASSERT_GE(r.Left, 0);
      ASSERT_LE(r.Left, 593);
      ASSERT_LE(r.Right, 1093);
    }
  }
  EXPECT_EQ(frames, 9502);
  EXPECT_EQ(kRisingSweep.FrameCount() + kFallingSweep.FrameCount(), 9502);
}

TEST(LeafRect, HalfDepthsRoundToEven) {
  // Every frame value ending in 5 puts Top and Bottom on an exact half; rounding half away from
  // zero would push them up one in the frames 5 more than a multiple of 20.
  for (int i = 5; i <= 5000; i += 10) {
    const TRect r = LeafRect(i);
    const int floor_depth = i / 10;
    const int even = floor_depth % 2 == 0 ? floor_depth : floor_depth + 1;
    ASSERT_EQ(r.Top, even) << "frame value " << i;
    ASSERT_EQ(r.Bottom, even + 300) << "frame value " << i;
  }
}

}  // namespace
