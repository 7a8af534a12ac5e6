// The pacing count must really count: the animation's only pacing is its cost.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "animation/leaf_run.h"

namespace {

// Each step of the count adds one to the value the step before left, so steps cannot overlap:
// even granting a processor that retires eight such steps a cycle at 10 GHz, the million steps
// take 12.5 us. A loop removed or folded away costs well under 1 us. Slowness, preemption and a
// coarse clock only lengthen what is measured, so the bound cannot fail by chance.
constexpr std::chrono::nanoseconds kFloorOfAMillionSteps{10'000};
constexpr int kTries = 5;

std::chrono::nanoseconds QuickestCount(std::int32_t steps) {
  auto quickest = std::chrono::nanoseconds::max();
  for (int n = 0; n < kTries; ++n) {
    const auto start = std::chrono::steady_clock::now();
    PacingCount(steps);
    const auto took = std::chrono::steady_clock::now() - start;
    quickest = std::min(quickest, std::chrono::duration_cast<std::chrono::nanoseconds>(took));
  }
  return quickest;
}

TEST(PacingCount, AMillionStepsCostMoreThanAnyProcessorCanCountThemIn) {
  ASSERT_EQ(kPacingSteps, 1'000'000);
  const auto quickest = QuickestCount(kPacingSteps);
  EXPECT_GE(quickest, kFloorOfAMillionSteps)
      << "the quickest of " << kTries << " counts of " << kPacingSteps << " steps took "
      << quickest.count() << " ns: the count's loop is gone";
}

}  // namespace
