// Decoding a picture's pixels at every header version, depth and row order, and at widths with
// and without row padding: what Pixel() and the sampling give from the stored rows.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/bitmap_checks.h"
#include "tests/support/bmp_fixtures.h"
#include "tests/support/bmp_writer.h"
#include "vcl/bitmap.h"

namespace {

// ---- Every header version and depth, bottom-up and top-down ----

struct LayoutCase {
  std::uint32_t header_size;
  std::uint16_t bits;
  bool top_down;
};

std::string Describe(const LayoutCase& c) {
  return "header " + std::to_string(c.header_size) + ", " + std::to_string(c.bits) + " bpp" +
         (c.top_down ? ", top-down" : ", bottom-up");
}

// Colours every depth holds exactly: each channel 0 or 255.
constexpr TColor kPrimaries[] = {clBlack,        clWhite,          RGB(255, 0, 0),  RGB(0, 255, 0),
                                 RGB(0, 0, 255), RGB(255, 255, 0), RGB(0, 255, 255)};

// A width that is odd, crosses bytes at 1 and 4 bits and leaves row padding at every depth.
constexpr int kGridWidth = 9;
constexpr int kGridHeight = 3;

TEST(BitmapLayouts, EveryHeaderDepthAndOrientation) {
  std::vector<LayoutCase> cases;
  for (std::uint32_t header : {kCore, kInfo, kV4, kV5})
    for (std::uint16_t bits : {1, 4, 8, 16, 24, 32})
      for (bool top_down : {false, true})
        if (header != kCore || !top_down) cases.push_back({header, bits, top_down});

  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(Describe(c));
    BmpFixture f;
    f.header_size = c.header_size;
    f.bits_per_pixel = c.bits;
    f.width = kGridWidth;
    f.height = c.top_down ? -kGridHeight : kGridHeight;
    std::vector<TColor> expected;
    const int colours = c.bits == 1 ? 2 : static_cast<int>(std::size(kPrimaries));
    if (c.bits <= 8) f.palette = DistinctPalette(1 << c.bits);
    for (int y = 0; y < kGridHeight; ++y) {
      for (int x = 0; x < kGridWidth; ++x) {
        const int index = (x * 3 + y * 5) % (c.bits <= 8 ? (1 << c.bits) : colours);
        const TColor colour = c.bits <= 8 ? f.palette[index] : kPrimaries[index];
        expected.push_back(colour);
        if (c.bits <= 8)
          f.pixels.push_back(static_cast<std::uint32_t>(index));
        else if (c.bits == 16)
          f.pixels.push_back(PackWithMasks(colour, {0x7C00, 0x03E0, 0x001F}));
        else
          f.pixels.push_back(ColorToPixel(colour));
      }
    }
    const TBitmap picture = Loaded(WriteBmp(f));
    EXPECT_EQ(picture.Width(), kGridWidth);
    EXPECT_EQ(picture.Height(), kGridHeight);
    EXPECT_EQ(picture.BitsPerPixel(), c.bits);
    EXPECT_EQ(PixelsOf(picture), expected);
    ExpectSamplingMatchesPixel(picture);
  }
}

TEST(BitmapLayouts, WidthsWithAndWithoutRowPadding) {
  // 24-bit rows of 4 pixels need no padding, so the last stored row ends the file exactly.
  for (int width : {1, 2, 3, 4, 5, 8}) {
    SCOPED_TRACE(width);
    std::vector<TColor> pixels;
    for (int i = 0; i < width * 2; ++i)
      pixels.push_back(RGB(static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(100 + i), 200));
    const TBitmap picture = Loaded(MakeBmp24(width, 2, pixels));
    EXPECT_EQ(PixelsOf(picture), pixels);
    ExpectSamplingMatchesPixel(picture);
  }
}

}  // namespace
