// Per-frame timings of the frame benchmarks, kept round by round: a round is one whole run of
// both sweeps. Each figure is printed as the median over the rounds of each round's median, with
// the range of those medians, so that one slow round shows as a range and not as a shift. The
// median is the other benchmarks' (bench/round_stats.h): of an even count, the middle pair's mean.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "animation/leaf_run.h"
#include "bench/round_stats.h"

namespace frame_timings {

using Clock = std::chrono::steady_clock;
using ::Median;

inline double Microseconds(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::micro>(to - from).count();
}

// The frame benchmarks' arguments: [RUNS [PACING]], one run and the run's own pacing by default.
struct Arguments {
  int runs = 1;
  std::int32_t pacing = kPacingSteps;
};

inline Arguments ReadArguments(int argc, char** argv) {
  Arguments a;
  if (argc > 1) a.runs = std::max(1, std::atoi(argv[1]));
  if (argc > 2) a.pacing = std::max(0, std::atoi(argv[2]));
  return a;
}

// One measured quantity (a frame's work, the pacing count) over rounds.
class Figure {
 public:
  void Add(double us) { current_.push_back(us); }
  void EndRound() {
    round_medians_.push_back(Median(current_));
    current_.clear();
  }
  // The median of the round last ended.
  double LastRound() const { return round_medians_.empty() ? 0 : round_medians_.back(); }
  // "median M us (range A-B over R rounds)"; also a machine-readable "name=M" for the scripts.
  void Print(const char* name, const char* what) const {
    const auto [low, high] = std::minmax_element(round_medians_.begin(), round_medians_.end());
    std::printf("%s: median %.1f us (range %.1f-%.1f over %zu rounds)  %s=%.2f\n", what,
                Median(round_medians_), *low, *high, round_medians_.size(), name,
                Median(round_medians_));
  }

 private:
  std::vector<double> current_;
  std::vector<double> round_medians_;
};

}  // namespace frame_timings
