// The leaf's path: where each frame's picture goes.
#pragma once

#include <cstdint>

#include "application_names.h"
#include "vcl/types.h"

// Frame values in playing order, for a range-for: from `first` by `step` up to, not including,
// `past_last`.
struct FrameValues {
  struct Iterator {
    std::int32_t value;
    std::int32_t step;
    constexpr std::int32_t operator*() const { return value; }
    constexpr Iterator& operator++() {
      value += step;
      return *this;
    }
    constexpr bool operator==(const Iterator& other) const { return value == other.value; }
  };
  std::int32_t first;
  std::int32_t past_last;
  std::int32_t step;
  constexpr Iterator begin() const { return {first, step}; }
  constexpr Iterator end() const { return {past_last, step}; }
};

// One sweep of frame values, from `first` to `last` inclusive by `step`.
struct LeafSweep {
  std::int32_t first;
  std::int32_t last;
  std::int32_t step;
  const char* picture_file;

  constexpr std::int32_t FrameCount() const { return (last - first) / step + 1; }
  // Every frame value of the sweep, in order: for (std::int32_t i : sweep.Frames()) ...
  constexpr FrameValues Frames() const { return {first, first + FrameCount() * step, step}; }
};

// The leaf rises from below to the top-left corner, swinging less and less...
inline constexpr LeafSweep kRisingSweep{5000, 0, -1, application_names::kRisingPicture};
// ...then falls from the corner, swinging wider and wider, and stops 450 pixels down.
inline constexpr LeafSweep kFallingSweep{0, 4500, +1, application_names::kFallingPicture};

inline constexpr std::int32_t kLeafPictureWidth = 500;
inline constexpr std::int32_t kLeafPictureHeight = 300;

// The rectangle, in client pixels, that frame value `i` stretches its picture into. The top edge
// lies at depth i / 10; the left edge sways around that depth along a sine whose amplitude is
// half the depth, 3.5 cycles per 500 pixels. Pure; every result is 500 by 300.
TRect LeafRect(std::int32_t i);
