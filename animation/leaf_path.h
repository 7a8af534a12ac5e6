// The leaf's path: where each frame's picture goes.
#pragma once

#include <cstdint>

#include "vcl/types.h"

// One sweep of frame values, from `first` to `last` inclusive by `step`.
struct LeafSweep {
  std::int32_t first;
  std::int32_t last;
  std::int32_t step;
  const char* picture_file;

  constexpr std::int32_t FrameCount() const { return (last - first) / step + 1; }
};

// The leaf rises from below to the top-left corner, swinging less and less...
inline constexpr LeafSweep kRisingSweep{5000, 0, -1, "quenla1f.bmp"};
// ...then falls from the corner, swinging wider and wider, and stops 450 pixels down.
inline constexpr LeafSweep kFallingSweep{0, 4500, +1, "quenla2f.bmp"};

inline constexpr std::int32_t kLeafPictureWidth = 500;
inline constexpr std::int32_t kLeafPictureHeight = 300;

// The rectangle, in client pixels, that frame value `i` stretches its picture into. The top edge
// lies at depth i / 10; the left edge sways around that depth along a sine whose amplitude is
// half the depth, 3.5 cycles per 500 pixels. Pure; every result is 500 by 300.
TRect LeafRect(std::int32_t i);
