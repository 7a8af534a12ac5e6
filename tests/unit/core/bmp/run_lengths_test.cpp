// Run-length pictures: each command of RLE8 and RLE4 decoded as meant, clipped runs, unwritten
// pixels, and a colour table shorter than the indices the commands write.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tests/support/bitmap_checks.h"
#include "tests/support/bmp_fixtures.h"
#include "tests/support/bmp_writer.h"
#include "vcl/bitmap.h"

namespace {

struct RunLengthCase {
  const char* what;
  std::uint16_t bits;
  int width, height;
  std::vector<std::uint8_t> data;
  std::vector<int> expected;  // colour-table entries, rows from the top
};

TEST(BitmapRunLength, CommandsDecodeAsMeant) {
  const RunLengthCase cases[] = {
      {"RLE8: runs, end of line, absolute run with padding, delta, clipped run",
       8,
       4,
       3,
       {
           0x03, 0x05, 0x00, 0x00,              // bottom row: 5 5 5, end of line
           0x00, 0x03, 0x07, 0x08, 0x09, 0x00,  // absolute 7 8 9, one byte of padding
           0x01, 0x0A, 0x00, 0x00,              // 10, end of line
           0x00, 0x02, 0x01, 0x00,              // top row: delta one to the right
           0x06, 0x0B,                          // six 11s, three past the row's end
           0x00, 0x01,                          // end of picture
       },
       {0, 11, 11, 11, 7, 8, 9, 10, 5, 5, 5, 0}},
      {"RLE8: delta up a row, early end of picture, commands after it ignored",
       8,
       4,
       3,
       {0x02, 0x04, 0x00, 0x02, 0x01, 0x01, 0x01, 0x06, 0x00, 0x01, 0x04, 0x09},
       {0, 0, 0, 0, 0, 0, 0, 6, 4, 4, 0, 0}},
      {"RLE8: data ends without an end of picture, inside an absolute run",
       8,
       3,
       2,
       {0x02, 0x03, 0x00, 0x00, 0x00, 0x04, 0x01, 0x02},
       {1, 2, 0, 3, 3, 0}},
      {"RLE8: deltas and lines past the top are harmless",
       8,
       2,
       2,
       {0x00, 0x02, 0xFF, 0xFF, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x02},
       {0, 0, 0, 0}},
      {"RLE8: a run filling a row exactly, then end of line",
       8,
       2,
       2,
       {0x02, 0x21, 0x00, 0x00, 0x02, 0x22, 0x00, 0x01},
       {0x22, 0x22, 0x21, 0x21}},
      {"RLE4: alternating nibbles, even absolute run, clipped run",
       4,
       5,
       2,
       {
           0x05, 0x12, 0x00, 0x00,  // bottom row: 1 2 1 2 1
           0x00, 0x03, 0x34, 0x50,  // absolute 3 4 5, two bytes: no padding
           0x04, 0x67, 0x00, 0x01,  // 6 7 fit, 6 7 clipped
       },
       {3, 4, 5, 6, 7, 1, 2, 1, 2, 1}},
      {"RLE4: absolute run of an odd number of bytes is padded",
       4,
       6,
       1,
       {0x00, 0x05, 0xAB, 0xCD, 0xE0, 0x00, 0x01, 0xF0, 0x00, 0x01},
       {10, 11, 12, 13, 14, 15}},
      {"RLE4: delta, and unwritten pixels keep entry 0",
       4,
       3,
       2,
       {0x00, 0x02, 0x02, 0x01, 0x01, 0x90, 0x00, 0x01},
       {0, 0, 9, 0, 0, 0}},
  };
  for (const RunLengthCase& c : cases) {
    SCOPED_TRACE(c.what);
    TBitmap picture;
    picture.LoadFromMemory(WriteBmp(RunLengthFixture(c.bits, c.width, c.height, c.data)));
    ASSERT_EQ(picture.Width(), c.width);
    ASSERT_EQ(picture.Height(), c.height);
    EXPECT_EQ(picture.BitsPerPixel(), c.bits);
    const std::vector<TColor> palette = RampPalette(1 << c.bits);
    std::vector<TColor> expected;
    for (int entry : c.expected) expected.push_back(palette[entry]);
    EXPECT_EQ(PixelsOf(picture), expected);
    ExpectSamplingMatchesPixel(picture);
  }
}

TEST(BitmapRunLength, ShortTableLeavesHighIndicesBlack) {
  BmpFixture f = RunLengthFixture(8, 2, 1, {0x01, 0x01, 0x01, 0xC8, 0x00, 0x01});
  f.colors_used = 2;
  f.palette.resize(2);
  TBitmap picture;
  picture.LoadFromMemory(WriteBmp(f));
  EXPECT_EQ(picture.Pixel(0, 0), f.palette[1]);
  EXPECT_EQ(picture.Pixel(1, 0), clBlack);
}

}  // namespace
