// Unicode's simple lower-case mappings, as runs of code points: every code point from first to
// last, step apart, maps to itself plus offset. Sorted by first; runs do not overlap.
#pragma once

#include <array>
#include <cstdint>

struct LowerCaseRun {
  std::uint32_t first;
  std::uint32_t last;
  std::int32_t offset;
  std::uint32_t step;
};

extern const std::array<LowerCaseRun, 182> kLowerCaseRuns;
