#include "animation/leaf_path.h"

#include <cmath>

namespace {

// The path's constants, kept in the extended format the arithmetic runs in.
constexpr double kDepthDivisor = 10.0;
constexpr long double kSwayCycles = 3.5L;
constexpr long double kSwayDepth = 500.0L;  // depth over which the cycles are counted
constexpr long double kTurns = 2.0L;
constexpr long double kPi = 3.14L;  // the path's own pi, not the exact one
constexpr long double kHalf = 2.0L;

// Rounds to the nearest integer, halves to the even neighbour (the default rounding mode).
std::int32_t RoundHalfEven(long double v) { return static_cast<std::int32_t>(std::nearbyintl(v)); }

}  // namespace

TRect LeafRect(std::int32_t i) {
  // The depth is the only value narrowed to a double; everything after it runs in extended
  // precision. volatile makes the narrowing real on x87, where a register would keep more bits.
  volatile double stored_depth = static_cast<double>(i) / kDepthDivisor;
  const long double x = stored_depth;
  const long double theta = ((kSwayCycles * x) / kSwayDepth) * kTurns * kPi;
  const long double s = std::sin(theta);
  const long double sway = s * (x / kHalf);
  return TRect{
      RoundHalfEven(x - sway),
      RoundHalfEven(x),
      RoundHalfEven((x + kLeafPictureWidth) - sway),
      RoundHalfEven(x + kLeafPictureHeight),
  };
}
