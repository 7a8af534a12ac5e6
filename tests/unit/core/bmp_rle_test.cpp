// Run-length pictures, and the reader's robustness against damaged files.
#include <gtest/gtest.h>

#include <random>

#include "tests/support/bitmap_checks.h"
#include "tests/support/bmp_writer.h"
#include "vcl/bitmap.h"
#include "vcl/bmp/file_headers.h"
#include "vcl/exception.h"

namespace {

// Entry i is (i, 255 - i, 7); entry 0 is not black, so unwritten pixels show as entry 0.
std::vector<TColor> RampPalette(int entries) {
  std::vector<TColor> out;
  for (int i = 0; i < entries; ++i)
    out.push_back(RGB(static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i), 7));
  return out;
}

BmpFixture RunLengthFixture(std::uint16_t bits, int width, int height,
                            std::vector<std::uint8_t> data) {
  BmpFixture f;
  f.bits_per_pixel = bits;
  f.compression = bits == 8 ? kBiRle8 : kBiRle4;
  f.width = width;
  f.height = height;
  f.palette = RampPalette(1 << bits);
  f.raw_pixel_data = std::move(data);
  return f;
}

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

// Random run-length data over a fixed header: every stream loads, and nothing is read or written
// out of bounds (the sanitized build checks the latter).
TEST(BitmapRobustness, RandomRunLengthDataAlwaysLoads) {
  std::mt19937 random(20261218);
  for (std::uint16_t bits : {4, 8}) {
    for (int round = 0; round < 300; ++round) {
      std::vector<std::uint8_t> data(random() % 96);
      for (auto& byte : data) {
        // Favour small values, so that escapes and short runs come often.
        const std::uint32_t r = random();
        byte = static_cast<std::uint8_t>((r & 1) ? r >> 8 : (r >> 8) % 4);
      }
      TBitmap picture;
      ASSERT_NO_THROW(picture.LoadFromMemory(WriteBmp(RunLengthFixture(bits, 7, 5, data))));
      ExpectSamplingMatchesPixel(picture);
      if (testing::Test::HasFatalFailure()) return;
    }
  }
}

// Damaged headers: every load either succeeds or raises one of the reader's own errors, and a
// loaded picture decodes consistently.
TEST(BitmapRobustness, DamagedHeadersFailCleanly) {
  std::vector<std::vector<std::uint8_t>> seeds;
  for (std::uint32_t header : {12u, 40u, 108u, 124u}) {
    for (std::uint16_t bits : {1, 8, 16, 32}) {
      BmpFixture f;
      f.header_size = header;
      f.bits_per_pixel = bits;
      f.width = 3;
      f.height = 2;
      if (bits <= 8) f.palette = RampPalette(1 << bits);
      f.pixels = {1, 0, 1, 0, 1, 1};
      seeds.push_back(WriteBmp(f));
    }
  }
  seeds.push_back(WriteBmp(RunLengthFixture(8, 4, 3, {0x03, 0x05, 0x00, 0x00, 0x00, 0x01})));

  std::mt19937 random(5);
  constexpr std::size_t kDamagedBytes = 14 + 124 + 16;  // headers, masks, start of the table
  for (int round = 0; round < 4000; ++round) {
    std::vector<std::uint8_t> bytes = seeds[random() % seeds.size()];
    const int changes = 1 + static_cast<int>(random() % 3);
    for (int k = 0; k < changes; ++k) {
      const std::size_t at = random() % std::min(bytes.size(), kDamagedBytes);
      bytes[at] = static_cast<std::uint8_t>(random());
    }
    if (random() % 4 == 0) bytes.resize(random() % bytes.size());
    TBitmap picture;
    try {
      picture.LoadFromMemory(bytes);
    } catch (const Exception&) {
      ASSERT_TRUE(picture.Empty());
      continue;
    }
    // A header may now claim a large picture of no data: check its corners only.
    if (std::int64_t{picture.Width()} * picture.Height() <= 4096) {
      ExpectSamplingMatchesPixel(picture);
      if (testing::Test::HasFatalFailure()) return;
    } else if (!picture.Empty()) {
      const std::int32_t last = picture.Width() - 1;
      std::vector<std::int32_t> columns = {0, last};
      std::vector<Pixel32> row(2);
      for (int y : {0, picture.Height() - 1}) {
        picture.SampleRow(y, columns, row);
        EXPECT_EQ(PixelToColor(row[0]), picture.Pixel(0, y));
        EXPECT_EQ(PixelToColor(row[1]), picture.Pixel(last, y));
      }
    }
  }
}

}  // namespace
