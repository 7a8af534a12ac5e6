// Run-length pictures are sampled from their commands, never expanded: every pixel, every way the
// stretch asks for them, must be what a plain expansion of the whole picture holds
// (tests/support/run_length_reference.h), over small pictures chosen for the commands' corners
// and over generated streams long enough to cross many checkpoints.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "tests/support/bitmap_checks.h"
#include "tests/support/bmp_fixtures.h"
#include "tests/support/bmp_writer.h"
#include "tests/support/run_length_reference.h"
#include "vcl/bitmap.h"
#include "vcl/canvas.h"
#include "vcl/offscreen/offscreen_window.h"

namespace {

struct Picture {
  std::string what;
  std::uint16_t bits;
  int width, height;
  std::vector<std::uint8_t> data;
};

// Deterministic command streams: runs, ends of line, deltas (some past the picture's edges) and
// absolute runs, odd and even, with many commands in some rows.
std::vector<std::uint8_t> Generated(std::uint32_t seed, std::size_t commands) {
  std::uint32_t state = seed;
  const auto next = [&state](std::uint32_t below) {
    state = state * 1664525u + 1013904223u;
    return (state >> 8) % below;
  };
  std::vector<std::uint8_t> data;
  for (std::size_t k = 0; k < commands; ++k) {
    const std::uint32_t kind = next(10);
    if (kind < 5) {
      data.push_back(static_cast<std::uint8_t>(1 + next(kind == 0 ? 255 : 6)));
      data.push_back(static_cast<std::uint8_t>(next(256)));
    } else if (kind == 5) {
      data.insert(data.end(), {0, 0});
    } else if (kind == 6) {
      data.insert(data.end(),
                  {0, 2, static_cast<std::uint8_t>(next(kind == 6 && next(4) == 0 ? 256 : 5)),
                   static_cast<std::uint8_t>(next(3) == 0 ? next(4) : 0)});
    } else {
      const std::uint8_t pixels = static_cast<std::uint8_t>(3 + next(k % 7 == 0 ? 253 : 9));
      data.insert(data.end(), {0, pixels});
      // Enough bytes for either depth, with the padding RLE8 needs; RLE4 reads its own share.
      const std::size_t bytes = pixels + pixels % 2;
      for (std::size_t b = 0; b < bytes; ++b) data.push_back(static_cast<std::uint8_t>(next(256)));
    }
  }
  return data;
}

std::vector<Picture> Pictures() {
  std::vector<Picture> pictures = {
      {"RLE8: a delta past the top and right, then runs that change nothing",
       8,
       5,
       3,
       {3, 1, 0, 2, 200, 0, 2, 2, 0, 2, 0, 255, 4, 9, 0, 0, 2, 3}},
      {"RLE8: a row cut short by end of line, the next row whole",
       8,
       7,
       2,
       {2, 4, 0, 0, 7, 5, 0, 1}},
      {"RLE8: runs past a row's end, then a delta within it",
       8,
       3,
       3,
       {9, 6, 0, 2, 1, 0, 2, 7, 0, 2, 0, 1, 1, 8}},
      {"RLE8: an absolute run cut by the end of the data", 8, 9, 1, {1, 3, 0, 7, 10, 11, 12}},
      {"RLE8: a delta cut by the end of the data", 8, 4, 2, {2, 3, 0, 2, 1}},
      {"RLE8: the last row completed, commands after it ignored",
       8,
       2,
       2,
       {2, 1, 0, 0, 2, 2, 0, 0, 2, 3}},
      {"RLE8: nothing but the end of the picture", 8, 3, 3, {0, 1}},
      {"RLE4: odd runs, odd absolute runs, a nibble pair across rows",
       4,
       5,
       3,
       {3, 0x12, 0, 3, 0x34, 0x50, 0, 0, 0, 5, 0xAB, 0xCD, 0xE0, 0, 7, 0x9F, 0, 1}},
      {"RLE4: an odd absolute run cut inside its last byte's padding", 4, 6, 1, {0, 5, 0x12, 0x34}},
      {"RLE4: an absolute run past the row's end", 4, 3, 2, {0, 6, 0x12, 0x34, 0x56, 0, 1, 0xEE}},
      {"RLE4: a delta up two rows and right, odd width", 4, 7, 4, {1, 0x70, 0, 2, 3, 2, 5, 0x8C}},
  };
  // Long streams over odd sizes: many checkpoints, in long rows and across many rows.
  const int sizes[][2] = {{97, 13}, {1000, 3}, {5, 300}, {301, 41}};
  std::uint32_t seed = 1;
  for (const auto& [width, height] : sizes) {
    for (const std::uint16_t bits : {std::uint16_t{8}, std::uint16_t{4}}) {
      pictures.push_back({"generated " + std::to_string(width) + " by " + std::to_string(height) +
                              ", " + std::to_string(bits) + " bits, seed " + std::to_string(seed),
                          bits, width, height, Generated(seed, 1500)});
      ++seed;
    }
  }
  return pictures;
}

std::vector<TColor> Expected(const Picture& p) {
  const std::vector<TColor> palette = RampPalette(1 << p.bits);
  std::vector<TColor> colours;
  for (const std::uint8_t index : ExpandRunLengthsWhole(p.bits, p.width, p.height, p.data))
    colours.push_back(palette[index]);
  return colours;
}

// The column maps a stretch uses: shrinking (ascending, with gaps), enlarging (each column
// repeated), and a scattered one that goes back and forth.
std::vector<std::vector<std::int32_t>> ColumnMaps(int width) {
  std::vector<std::int32_t> shrink, enlarge, scattered;
  for (int x = 0; x < width; x += 3) shrink.push_back(x);
  for (int x = 0; x < width; ++x) enlarge.insert(enlarge.end(), {x, x, x});
  for (int k = 0; k < width; ++k) scattered.push_back((k * 7919) % width);
  return {shrink, enlarge, scattered};
}

TEST(RunLengthSampling, EveryPixelIsWhatTheWholeExpansionHolds) {
  for (const Picture& p : Pictures()) {
    SCOPED_TRACE(p.what);
    const TBitmap picture = Loaded(WriteBmp(RunLengthFixture(p.bits, p.width, p.height, p.data)));
    ASSERT_EQ(picture.Width(), p.width);
    ASSERT_EQ(picture.Height(), p.height);
    const std::vector<TColor> expected = Expected(p);
    ASSERT_EQ(PixelsOf(picture), expected);
    ExpectSamplingMatchesPixel(picture);
    for (const std::vector<std::int32_t>& columns : ColumnMaps(p.width)) {
      for (const PixelStore store : {PixelStore::kCached, PixelStore::kStreaming}) {
        std::vector<Pixel32> row(columns.size());
        for (int y = 0; y < p.height; ++y) {
          picture.SampleRow(y, columns, row, store);
          for (std::size_t k = 0; k < columns.size(); ++k)
            ASSERT_EQ(PixelToColor(row[k]),
                      expected[static_cast<std::size_t>(y * p.width + columns[k])])
                << "column " << columns[k] << " row " << y << " streamed "
                << (store == PixelStore::kStreaming);
        }
      }
    }
  }
}

// The stretch draws a run-length picture as it draws the same indices stored as rows: shrunk,
// enlarged (repeated rows, copied), cut by the window's edges, in bands.
TEST(RunLengthSampling, TheStretchDrawsWhatTheRowsOfItsExpansionDraw) {
  const TRect rects[] = {{0, 0, 40, 30}, {-7, 3, 200, 180}, {5, -20, 31, 25}};
  for (const Picture& p : Pictures()) {
    SCOPED_TRACE(p.what);
    BmpFixture rows;
    rows.bits_per_pixel = 8;
    rows.width = p.width;
    rows.height = p.height;
    rows.palette = RampPalette(1 << p.bits);
    rows.colors_used = static_cast<std::uint32_t>(rows.palette.size());
    for (const std::uint8_t index : ExpandRunLengthsWhole(p.bits, p.width, p.height, p.data))
      rows.pixels.push_back(index);
    const TBitmap expanded = Loaded(WriteBmp(rows));
    const TBitmap runs = Loaded(WriteBmp(RunLengthFixture(p.bits, p.width, p.height, p.data)));
    for (const TRect& rect : rects) {
      offscreen::OffscreenWindow want(64, 48), got(64, 48);
      got.LimitBlockRows(5);
      TCanvas(want).StretchDraw(rect, expanded);
      TCanvas(got).StretchDraw(rect, runs);
      ASSERT_EQ(got.Pixels(), want.Pixels()) << "rect " << rect.Left << "," << rect.Top;
    }
  }
}

// Deltas from the bottom-left corner to (x, row from the bottom), then one pixel of `index`.
std::vector<std::uint8_t> OnePixelAt(int x, int row, std::uint8_t index) {
  std::vector<std::uint8_t> data;
  for (; x > 0 || row > 0; x -= std::min(x, 255), row -= std::min(row, 255))
    data.insert(data.end(), {0, 2, static_cast<std::uint8_t>(std::min(x, 255)),
                             static_cast<std::uint8_t>(std::min(row, 255))});
  data.insert(data.end(), {1, index, 0, 1});
  return data;
}

// A picture claiming the largest sizes accepted, whose data writes one pixel: it loads and
// samples what the commands say, the rest of it entry 0, its far corners included.
TEST(RunLengthSampling, AHugeDeclaredPictureOfFewCommandsSamplesAsWritten) {
  struct Case {
    const char* what;
    std::uint16_t bits;
    int width, height;
    int x, y;  // the pixel written, y counted from the top
  };
  const Case cases[] = {
      {"RLE8 8192 by 8192, the bottom-left pixel", 8, 8192, 8192, 0, 8191},
      {"RLE4 8192 by 8192, a pixel of the top row", 4, 8192, 8192, 4001, 0},
      {"RLE8 one row of 2^26 pixels, a pixel far along it", 8, 1 << 26, 1, 60000, 0},
      {"RLE4 one column of 2^26 pixels, a pixel high up", 4, 1, 1 << 26, 0, 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::uint8_t index = 9;
    // RLE4's run gives the value's high nibble first.
    const std::uint8_t value = c.bits == 4 ? index << 4 : index;
    const TBitmap picture = Loaded(WriteBmp(
        RunLengthFixture(c.bits, c.width, c.height, OnePixelAt(c.x, c.height - 1 - c.y, value))));
    ASSERT_EQ(picture.Width(), c.width);
    ASSERT_EQ(picture.Height(), c.height);
    const std::vector<TColor> palette = RampPalette(1 << c.bits);
    EXPECT_EQ(picture.Pixel(c.x, c.y), palette[index]);
    const int corners[][2] = {
        {0, 0}, {c.width - 1, 0}, {0, c.height - 1}, {c.width - 1, c.height - 1}};
    for (const auto& [x, y] : corners) {
      if (x != c.x || y != c.y) {
        EXPECT_EQ(picture.Pixel(x, y), palette[0]) << x << "," << y;
      }
    }
  }
}

}  // namespace
