// The pictures the reader's tests start from (bmp_fixtures.h).
#include "tests/support/bmp_fixtures.h"

#include <utility>

// Builds palettes and picture descriptions, and loads encoded bytes into a TBitmap; a BmpFixture
// must first be encoded, as WriteBmp does, before Loaded can take it. Palette channels wrap modulo
// 256, yet up to 256 entries stay distinct.
std::vector<TColor> DistinctPalette(int entries) {
  std::vector<TColor> out;
  for (int i = 0; i < entries; ++i)
    out.push_back(RGB(static_cast<std::uint8_t>(i * 37 + 1), static_cast<std::uint8_t>(255 - i),
                      static_cast<std::uint8_t>(i * 13 + 7)));
  return out;
}

std::vector<TColor> RampPalette(int entries) {
  std::vector<TColor> out;
  for (int i = 0; i < entries; ++i)
    out.push_back(RGB(static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i), 7));
  return out;
}

BmpFixture ValidIndexed() {
  BmpFixture f;
  f.bits_per_pixel = 8;
  f.colors_used = 4;
  f.palette = DistinctPalette(4);
  f.width = 2;
  f.height = 2;
  // Uses each palette entry once, up to the last valid index.
  f.pixels = {0, 1, 2, 3};
  return f;
}

BmpFixture RunLengthFixture(std::uint16_t bits, int width, int height,
                            std::vector<std::uint8_t> data) {
  BmpFixture f;
  f.bits_per_pixel = bits;
  f.compression = bits == 8 ? kBiRle8 : kBiRle4;
  f.width = width;
  f.height = height;
  // One colour for every index the depth can express: 16 at 4 bits, 256 at 8.
  f.palette = RampPalette(1 << bits);
  f.raw_pixel_data = std::move(data);
  return f;
}

TBitmap Loaded(const std::vector<std::uint8_t>& bytes) {
  TBitmap picture;
  picture.LoadFromMemory(bytes);
  return picture;
}
