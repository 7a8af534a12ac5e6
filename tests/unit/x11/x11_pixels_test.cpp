// The Linux backend's own arithmetic: display pixels from frame-buffer pixels, the palette cube
// of 8-bit displays and the colours standing in for its refused cells, and the desktop's density
// setting.
#include <gtest/gtest.h>

#include <optional>
#include <string_view>

#include "vcl/x11/pixel_format.h"
#include "vcl/x11/x11_display.h"

namespace {

struct DirectCase {
  const char* name;
  x11::DirectPixelFormat format;
  Pixel32 pixel;
  std::uint32_t expected;
};

TEST(DirectPixel, EachChannelTakesItsTopBitsUnderItsMask) {
  const DirectCase cases[] = {
      {"24-bit, same order", {0xFF0000, 0x00FF00, 0x0000FF}, 0x00123456, 0x00123456},
      {"24-bit, blue first", {0x0000FF, 0x00FF00, 0xFF0000}, 0x00123456, 0x00563412},
      {"16-bit 565, white", {0xF800, 0x07E0, 0x001F}, 0x00FFFFFF, 0xFFFF},
      {"16-bit 565, turquoise",
       {0xF800, 0x07E0, 0x001F},
       0x0017E6E6,
       (0x17u >> 3) << 11 | (0xE6u >> 2) << 5 | (0xE6u >> 3)},
      {"15-bit 555, pure green", {0x7C00, 0x03E0, 0x001F}, 0x0000FF00, 0x03E0},
      {"30-bit 10:10:10, white", {0x3FF00000, 0x000FFC00, 0x000003FF}, 0x00FFFFFF, 0x3FCFF3FC},
  };
  for (const DirectCase& c : cases)
    EXPECT_EQ(x11::ToDirectPixel(c.format, c.pixel), c.expected) << c.name;
  EXPECT_TRUE((x11::DirectPixelFormat{0xFF0000, 0x00FF00, 0x0000FF}.IsPixel32()));
  EXPECT_FALSE((x11::DirectPixelFormat{0x0000FF, 0x00FF00, 0xFF0000}.IsPixel32()));
}

TEST(ColorCube, TheLargestCubeThatFitsTheColourMap) {
  const std::pair<int, int> cases[] = {{256, 6}, {215, 5}, {64, 4}, {27, 3},
                                       {16, 2},  {8, 2},   {7, 0},  {2, 0}};
  for (auto [map_size, levels] : cases)
    EXPECT_EQ(x11::ColorCube::LevelsFor(map_size), levels) << map_size;
}

TEST(ColorCube, PixelsGoToTheNearestCellChannelByChannel) {
  std::vector<unsigned long> cells(216);
  for (std::size_t k = 0; k < cells.size(); ++k) cells[k] = 1000 + k;
  const x11::ColorCube cube(6, cells);
  EXPECT_EQ(cube.CellOf(0x000000), 0);
  EXPECT_EQ(cube.CellOf(0xFFFFFF), 215);
  EXPECT_EQ(cube.CellOf(0xFF0000), 5 * 36);
  // Turquoise: red 23 rounds down to step 0, green and blue 230 up to step 5.
  EXPECT_EQ(cube.CellOf(0x17E6E6), 0 * 36 + 5 * 6 + 5);
  // Channel 25 is nearer to step 0 (0) than to step 1 (51); 26 is nearer to step 1.
  EXPECT_EQ(cube.CellOf(0x000019), 0);
  EXPECT_EQ(cube.CellOf(0x00001A), 1);
  EXPECT_EQ(cube.DisplayPixel(0xFFFFFF), 1215u);
  EXPECT_EQ(x11::ColorCube::StepValue(6, 1), 51);
  EXPECT_THROW(x11::ColorCube(6, std::vector<unsigned long>(215)), std::invalid_argument);
}

TEST(GivenColors, ARefusedCellTakesTheNearestColourGiven) {
  // Black, white, and a few colours a full colour map gave.
  const x11::GivenColor given[] = {{0, 0x000000}, {1, 0xFFFFFF}, {7, 0xCC9933},
                                   {8, 0xFF0000}, {9, 0x3333FF}, {10, 0x3434FF}};
  const std::pair<Pixel32, unsigned long> cases[] = {
      {0xFFCC66, 7},   // a light golden tone: the gold, not white
      {0xFFCC00, 7},   //
      {0xFF3333, 8},   // red's plane
      {0xFFFFCC, 1},   // nearest is white after all
      {0x000033, 0},   //
      {0x3333FF, 9},   // exact
      {0x3434FF, 10},  // exact, beside a near twin
      {0x333333, 0},   // 3 * 51^2 to black; more to everything else
  };
  for (auto [wanted, pixel] : cases)
    EXPECT_EQ(x11::NearestGivenPixel(wanted, given), pixel) << std::hex << wanted;
  // Of two equally near colours, the first given.
  const x11::GivenColor twins[] = {{4, 0x101010}, {5, 0x303030}};
  EXPECT_EQ(x11::NearestGivenPixel(0x202020, twins), 4u);
}

TEST(Monochrome, NearerWhiteByLuminance) {
  EXPECT_TRUE(x11::IsNearerWhite(0xFFFFFF));
  EXPECT_FALSE(x11::IsNearerWhite(0x000000));
  EXPECT_TRUE(x11::IsNearerWhite(0x808080));
  EXPECT_FALSE(x11::IsNearerWhite(0x7F7F7F));
  EXPECT_FALSE(x11::IsNearerWhite(0xFF0000));  // red is dark
  EXPECT_TRUE(x11::IsNearerWhite(0x17E6E6));   // turquoise is light
}

TEST(XftDpi, ReadFromTheResourceString) {
  const std::pair<std::string_view, std::optional<int>> cases[] = {
      {"Xft.dpi:\t144\n", 144},
      {"Xft.antialias:\t1\nXft.dpi: 120.4\nXft.hinting: 1\n", 120},
      {"Xft.dpi: 96", 96},
      {"Xft.dpi: 96 \t\n", 96},  // blanks after the number are no text
      {"Xft.dpi: 24\n", 24},     // the bounds themselves
      {"Xft.dpi: 960\n", 960},
      {"Xft.dpi: 9.6e1\n", 96},
      {"", std::nullopt},
      {"Xft.antialias: 1\n", std::nullopt},
      {"Xft.dpi: high\n", std::nullopt},
      {"Xft.dpi:\n", std::nullopt},
      {"Xft.dpi: 0\n", std::nullopt},
      {"Xft.dpi: -96\n", std::nullopt},
      {"MyXft.dpi: 144\n", std::nullopt},
      // A density outside 24–960, or no finite number: no setting.
      {"Xft.dpi: 0.4\n", std::nullopt},
      {"Xft.dpi: 1\n", std::nullopt},
      {"Xft.dpi: 23.4\n", std::nullopt},
      {"Xft.dpi: 960.6\n", std::nullopt},
      {"Xft.dpi: 1e10\n", std::nullopt},
      {"Xft.dpi: 1e300\n", std::nullopt},
      {"Xft.dpi: 1e400\n", std::nullopt},
      {"Xft.dpi: inf\n", std::nullopt},
      {"Xft.dpi: -inf\n", std::nullopt},
      {"Xft.dpi: nan\n", std::nullopt},
      // Trailing text.
      {"Xft.dpi: 96dpi\n", std::nullopt},
      {"Xft.dpi: 96 96\n", std::nullopt},
      {"Xft.dpi: 0x60\n", std::nullopt},
      {"Xft.dpi: 96,5\n", std::nullopt},
  };
  for (auto [resources, dpi] : cases)
    EXPECT_EQ(x11::XftDpiFromResources(resources), dpi) << resources;
}

}  // namespace
