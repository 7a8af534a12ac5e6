/*
 * Turns 0x00RRGGBB pixels into display pixel values with integer arithmetic alone. Direct visuals
 * go through their channel masks; palette displays go through a cube whose cell number indexes a
 * table the caller filled in the same order. When a cell's colour is refused, the distance
 * functions rank the colours that can stand in for it.
 */
#include "vcl/x11/pixel_format.h"

#include <algorithm>
#include <bit>
#include <stdexcept>
#include <utility>

namespace x11 {

namespace {

constexpr int kMaxCubeLevels = 6;  // 216 colours: what an 8-bit colour map can spare
constexpr int kMinCubeLevels = 2;
constexpr int kChannelMax = 255;

// The channel value (8 bits) scaled to a mask's width and moved under it.
std::uint32_t PlaceChannel(std::uint32_t value8, std::uint32_t mask) {
  // countr_zero(0) is 32, and shifting a 32-bit value that far is undefined.
  if (mask == 0) return 0;
  const int shift = std::countr_zero(mask);
  const int bits = std::popcount(mask);
  // With mask 0xF800, 200 becomes 200 >> 3 = 25, then 25 << 11 = 0xC800.
  const std::uint32_t scaled = bits >= 8 ? value8 << (bits - 8) : value8 >> (8 - bits);
  return (scaled << shift) & mask;
}

}  // namespace

std::uint32_t ToDirectPixel(const DirectPixelFormat& format, Pixel32 pixel) {
  return PlaceChannel((pixel >> 16) & 0xFFu, format.red_mask) |
         PlaceChannel((pixel >> 8) & 0xFFu, format.green_mask) |
         PlaceChannel(pixel & 0xFFu, format.blue_mask);
}

int ColorCube::LevelsFor(int map_size) {
  // 256 entries give 6 levels (216 cells), 16 give 2, since 27 cells would not fit.
  for (int levels = kMaxCubeLevels; levels >= kMinCubeLevels; --levels)
    if (levels * levels * levels <= map_size) return levels;
  return 0;
}

ColorCube::ColorCube(int levels, std::vector<unsigned long> cell_pixels)
    : levels_(levels), pixels_(std::move(cell_pixels)) {
  // StepValue divides by levels - 1, and DisplayPixel indexes the table unchecked.
  if (levels_ < kMinCubeLevels ||
      pixels_.size() != static_cast<std::size_t>(levels_ * levels_ * levels_))
    throw std::invalid_argument("colour cube: wrong number of cells");
}

int ColorCube::StepValue(int levels, int step) { return step * kChannelMax / (levels - 1); }

int ColorCube::CellOf(Pixel32 pixel) const {
  const int top = levels_ - 1;
  auto step = [top](std::uint32_t value) {
    // Adding 127 rounds to the nearest step: with 6 levels, 25 gives 252 / 255 = 0 and 26 gives
    // 257 / 255 = 1.
    return static_cast<int>((value * static_cast<std::uint32_t>(top) + kChannelMax / 2) /
                            kChannelMax);
  };
  const int r = step((pixel >> 16) & 0xFFu);
  const int g = step((pixel >> 8) & 0xFFu);
  const int b = step(pixel & 0xFFu);
  return (r * levels_ + g) * levels_ + b;
}

std::uint32_t ColorDistance(Pixel32 a, Pixel32 b) {
  std::uint32_t sum = 0;
  for (int shift : {16, 8, 0}) {
    const int d = static_cast<int>((a >> shift) & 0xFFu) - static_cast<int>((b >> shift) & 0xFFu);
    sum += static_cast<std::uint32_t>(d * d);
  }
  return sum;
}

const GivenColor& NearestGivenColor(Pixel32 wanted, std::span<const GivenColor> given) {
  // The result refers into the caller's storage, so it dies if that vector reallocates.
  const GivenColor* nearest = &given.front();
  for (const GivenColor& color : given)
    if (ColorDistance(wanted, color.shows) < ColorDistance(wanted, nearest->shows))
      nearest = &color;
  return *nearest;
}

std::vector<std::size_t> NearestFirst(Pixel32 wanted, std::span<const GivenColor> colors) {
  std::vector<std::size_t> order(colors.size());
  for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
  // ShareMapColors stops at the first colour too far away, which relies on this ascending order.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return ColorDistance(wanted, colors[a].shows) < ColorDistance(wanted, colors[b].shows);
  });
  return order;
}

bool IsNearerWhite(Pixel32 pixel) {
  // Rec. 601 weights, in thousandths.
  const std::uint32_t r = (pixel >> 16) & 0xFFu, g = (pixel >> 8) & 0xFFu, b = pixel & 0xFFu;
  // The weights sum to 1000, so grey 128 counts as white and 127 as black.
  return (299 * r + 587 * g + 114 * b) >= 1000u * 128u;
}

}  // namespace x11
