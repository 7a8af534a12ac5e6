// Figures of a benchmark measured in rounds: each round's median, then the median and the range
// of those over the rounds, printed as "median [lowest-highest]".
#pragma once

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

inline double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// One figure over the rounds: the median of each round's samples.
struct RoundFigure {
  std::vector<double> round_medians;

  void AddRound(const std::vector<double>& samples) { round_medians.push_back(Median(samples)); }
  double MedianOfRounds() const { return Median(round_medians); }
  std::string Text(const char* format = "%.1f") const {
    if (round_medians.empty()) return "-";
    const auto [low, high] = std::minmax_element(round_medians.begin(), round_medians.end());
    char buffer[96];
    const std::string f = std::string(format) + " [" + format + "-" + format + "]";
    std::snprintf(buffer, sizeof buffer, f.c_str(), MedianOfRounds(), *low, *high);
    return buffer;
  }
};

// Round by round quotient of two figures' medians.
inline RoundFigure Ratio(const RoundFigure& numerator, const RoundFigure& denominator) {
  RoundFigure ratio;
  const std::size_t rounds =
      std::min(numerator.round_medians.size(), denominator.round_medians.size());
  for (std::size_t r = 0; r < rounds; ++r)
    ratio.round_medians.push_back(numerator.round_medians[r] / denominator.round_medians[r]);
  return ratio;
}
