// How a frame-buffer pixel (Pixel32, 0x00RRGGBB) becomes a pixel value of an X display.
//
// Plain arithmetic on the visual's masks and on a table of allocated colours, kept apart from
// Xlib so it can be checked without a display.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "vcl/types.h"

namespace x11 {

// A TrueColor or DirectColor visual: each channel a contiguous run of bits.
struct DirectPixelFormat {
  std::uint32_t red_mask = 0x00FF0000u;
  std::uint32_t green_mask = 0x0000FF00u;
  std::uint32_t blue_mask = 0x000000FFu;

  // Whether Pixel32 values are already this format's pixels.
  bool IsPixel32() const {
    return red_mask == 0x00FF0000u && green_mask == 0x0000FF00u && blue_mask == 0x000000FFu;
  }
};

// The pixel of `format` closest to `pixel`: each channel's top bits, placed under its mask.
std::uint32_t ToDirectPixel(const DirectPixelFormat& format, Pixel32 pixel);

// A palette display's colours: a cube of `levels` steps per channel, the display's pixel for
// each cell in red-major order (index = (r * levels + g) * levels + b).
class ColorCube {
 public:
  // The largest cube, at most 6 steps a channel, that fits a colour map of `map_size` entries;
  // 0 when not even a 2-step cube fits (a monochrome display).
  static int LevelsFor(int map_size);

  ColorCube() = default;
  ColorCube(int levels, std::vector<unsigned long> cell_pixels);

  int Levels() const { return levels_; }
  // The cell nearest to `pixel`, channel by channel.
  int CellOf(Pixel32 pixel) const;
  // The channel value (0..255) of step `step` of a cube of `levels` steps.
  static int StepValue(int levels, int step);
  unsigned long DisplayPixel(Pixel32 pixel) const {
    return pixels_[static_cast<std::size_t>(CellOf(pixel))];
  }

 private:
  int levels_ = 0;
  std::vector<unsigned long> pixels_;
};

// A colour a palette display gave: its pixel value and the colour it shows (0x00RRGGBB).
struct GivenColor {
  unsigned long pixel = 0;
  Pixel32 shows = 0;
};

// The squared RGB distance between two colours.
std::uint32_t ColorDistance(Pixel32 a, Pixel32 b);

// The colour in `given` nearest to `wanted` by squared RGB distance, the first of equally near
// ones; `given` is not empty.
const GivenColor& NearestGivenColor(Pixel32 wanted, std::span<const GivenColor> given);
inline unsigned long NearestGivenPixel(Pixel32 wanted, std::span<const GivenColor> given) {
  return NearestGivenColor(wanted, given).pixel;
}

// The indices of `colors`, nearest to `wanted` first (equally near ones in their order).
std::vector<std::size_t> NearestFirst(Pixel32 wanted, std::span<const GivenColor> colors);

// Black or white for a one-bit display: whichever is nearer to the pixel's luminance.
bool IsNearerWhite(Pixel32 pixel);

}  // namespace x11
