// Run-length pictures are sampled from their commands, never expanded: every pixel, every way the
// stretch asks for them, must be what a plain expansion of the whole picture holds
// (tests/support/run_length_reference.h), over small pictures chosen for the commands' corners
// (eight runs and ends of line together among them, which the reader may take at once), over
// generated streams that cross many checkpoints in long rows and in many short ones, and over
// streams that cross many of the reader's reads and the growth of its buffer.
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
#include "vcl/bmp/read_layout.h"
#include "vcl/bmp/run_length_commands.h"
#include "vcl/bmp/run_lengths.h"
#include "vcl/canvas.h"
#include "vcl/offscreen/offscreen_window.h"

namespace {

struct Picture {
  std::string what;
  std::uint16_t bits;
  int width, height;
  std::vector<std::uint8_t> data;
  // The fewest checkpoints the reader must note: a generated stream's reach.
  std::size_t min_checkpoints = 0;
};

// A deterministic source of small numbers.
class Draws {
 public:
  explicit Draws(std::uint32_t seed) : state_(seed) {}
  std::uint32_t Below(std::uint32_t bound) {
    state_ = state_ * 1664525u + 1013904223u;
    return (state_ >> 8) % bound;
  }
  std::uint8_t Byte() { return static_cast<std::uint8_t>(Below(256)); }

 private:
  std::uint32_t state_;
};

// Appends an absolute run of `pixels` random indices, padded.
void AppendAbsolute(std::vector<std::uint8_t>& data, std::uint16_t bits, std::uint8_t pixels,
                    Draws& draw) {
  data.insert(data.end(), {run_length::kEscape, pixels});
  const std::size_t bytes = run_length::AbsoluteCommandBytes(pixels, bits == 4);
  for (std::size_t b = run_length::kCommandBytes; b < bytes; ++b) data.push_back(draw.Byte());
}

// A deterministic command stream for a picture of `width` by `height`, row after row: runs of a
// few pixels, deltas and absolute runs of a few, now and then a long run, a long delta (past the
// picture's right edge) or a delta up, until the row is full, then a few commands past its end
// and an end of line; commands after the last row too. A row holds some width / 3 commands,
// nearly all kept: long rows cross many checkpoints (the test checks how many).
std::vector<std::uint8_t> Generated(std::uint32_t seed, std::uint16_t bits, int width, int height) {
  Draws draw(seed);
  std::vector<std::uint8_t> data;
  int x = 0, row = 0;
  const auto far = [&draw] { return draw.Below(100) == 0; };
  while (row <= height) {
    const std::uint32_t kind = draw.Below(20);
    if (x >= width && draw.Below(3) == 0) {
      data.insert(data.end(), {run_length::kEscape, run_length::kEndOfLine});
      x = 0;
      ++row;
    } else if (kind < 12) {
      const std::uint8_t count = static_cast<std::uint8_t>(1 + draw.Below(far() ? 255 : 4));
      data.insert(data.end(), {count, draw.Byte()});
      x += count;
    } else if (kind < 15) {
      const std::uint8_t right = static_cast<std::uint8_t>(draw.Below(far() ? 256 : 4));
      const std::uint8_t up =
          static_cast<std::uint8_t>(draw.Below(800) == 0 ? 1 + draw.Below(2) : 0);
      data.insert(data.end(), {run_length::kEscape, run_length::kDelta, right, up});
      x += right;
      row += up;
    } else {
      const std::uint8_t pixels =
          static_cast<std::uint8_t>(run_length::kFirstAbsoluteRun + draw.Below(far() ? 253 : 4));
      AppendAbsolute(data, bits, pixels, draw);
      x += pixels;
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
      // Eight runs and ends of line in a row, which the reader may take at once.
      {"eight runs wholly past the row's end, then the next row", 8, 3, 2, {0, 3, 1, 2, 3, 0, 1,
                                                                            9, 1, 9, 1, 9, 1, 9,
                                                                            1, 9, 1, 9, 1, 9, 1,
                                                                            9, 0, 0, 3, 4, 0, 1}},
      {"the picture's last end of line among eight, commands after it ignored",
       8,
       1,
       3,
       {1, 1, 0, 0, 1, 2, 0, 0, 1, 3, 0, 0, 1, 4, 0, 0, 1, 5, 1, 6, 1, 7, 1, 8}},
      {"two ends of line among eight, an empty row between, runs past the end after them",
       8,
       4,
       4,
       {1, 1, 1, 2, 0, 0, 0, 0, 3, 3, 1, 4, 1, 5, 1, 6, 0, 0, 2, 7, 0, 1}},
      {"an end of line first among eight, then one last among eight past the row's end",
       8,
       5,
       3,
       {0, 0, 1, 1,  1, 2,  1, 3,  1, 4,  1, 5,  1, 6, 1, 7,  1, 8,
        1, 9, 1, 10, 1, 11, 1, 12, 1, 13, 1, 14, 0, 0, 2, 15, 0, 1}},
      {"RLE4: eight runs of nibble pairs, a row overfilled",
       4,
       7,
       2,
       {3, 0x12, 2, 0x34, 1, 0x56, 4, 0x78, 0, 0, 5, 0x9A, 1, 0xBC, 2, 0xDE, 0, 1}},
  };
  // Long streams over odd sizes: many checkpoints, in long rows and across many rows. A stream
  // keeps a command every three pixels or so, a checkpoint every hundred pixels: at least one
  // every 400.
  const int sizes[][2] = {{97, 13}, {1000, 3}, {4000, 2}, {5, 300}, {301, 41}};
  std::uint32_t seed = 1;
  for (const auto& [width, height] : sizes) {
    for (const std::uint16_t bits : {std::uint16_t{8}, std::uint16_t{4}}) {
      pictures.push_back({"generated " + std::to_string(width) + " by " + std::to_string(height) +
                              ", " + std::to_string(bits) + " bits, seed " + std::to_string(seed),
                          bits, width, height, Generated(seed, bits, width, height),
                          static_cast<std::size_t>(width * height / 400)});
      ++seed;
    }
  }
  return pictures;
}

// The commands the reader keeps of a run-length picture's file, with their checkpoints.
RunLengthCommands KeptOf(const std::vector<std::uint8_t>& file) {
  MemoryPictureSource source(file);
  const std::optional<BmpImage> image = ReadBmpLayout(source);
  if (!image) return {};
  return ReadRunLengths(*image, source);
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
    ASSERT_GE(
        KeptOf(WriteBmp(RunLengthFixture(p.bits, p.width, p.height, p.data))).checkpoints.size(),
        p.min_checkpoints);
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

// ---- Streams longer than the reader's reads ----
// The reader reads the data kRunLengthReadBytes at a time into a buffer of 1 MiB and a read,
// moving a command cut by the end of a read to the front of the next, and grows the buffer when
// the commands kept fill it. These streams cross many reads, and those over 1.1 MiB the growth.
constexpr std::size_t kReadBytes = kRunLengthReadBytes;
constexpr std::size_t kPastTheFirstBuffer = std::size_t{1100} << 10;

struct LongStream {
  std::string what;
  std::uint16_t bits;
  int width, height;
  std::vector<std::uint8_t> data;
  std::size_t min_kept;  // the fewest bytes of commands the reader must keep: the stream's reach
};

void AppendEndOfLine(std::vector<std::uint8_t>& data) {
  data.insert(data.end(), {run_length::kEscape, run_length::kEndOfLine});
}

// Rows of one-pixel runs, from a few short of the width to twenty past it, until `bytes`.
LongStream DenseRuns(std::uint32_t seed, std::uint16_t bits, int width, std::size_t bytes) {
  Draws draw(seed);
  LongStream s{"one-pixel runs, " + std::to_string(bits) + " bits", bits, width, 0, {}, 0};
  while (s.data.size() < bytes) {
    const std::uint32_t runs = static_cast<std::uint32_t>(width) - 5 + draw.Below(26);
    for (std::uint32_t k = 0; k < runs; ++k) s.data.insert(s.data.end(), {1, draw.Byte()});
    AppendEndOfLine(s.data);
    ++s.height;
  }
  ++s.height;  // the stream never completes the picture: all of it is read
  s.data.insert(s.data.end(), {run_length::kEscape, run_length::kEndOfPicture});
  return s;
}

// Rows of short moves and short runs, a move that goes nowhere now and then, a move past the row's
// end or up a row now and then, until `bytes`.
LongStream Deltas(std::uint32_t seed, int width, std::size_t bytes) {
  Draws draw(seed);
  LongStream s{"deltas and short runs", 8, width, 0, {}, 0};
  while (s.data.size() < bytes) {
    for (int x = 0; x < width;) {
      const std::uint32_t kind = draw.Below(100);
      const std::uint8_t right = static_cast<std::uint8_t>(kind == 0 ? 255 : draw.Below(7));
      const std::uint8_t up = kind == 1 ? 1 : 0;
      s.data.insert(s.data.end(), {run_length::kEscape, run_length::kDelta, right, up});
      s.height += up;
      const std::uint8_t count = static_cast<std::uint8_t>(1 + draw.Below(3));
      s.data.insert(s.data.end(), {count, draw.Byte()});
      x += right + count;
    }
    // Past the row's end: a move right and a run that change nothing.
    s.data.insert(s.data.end(), {run_length::kEscape, run_length::kDelta, 3, 0, 2, 0x44});
    AppendEndOfLine(s.data);
    ++s.height;
  }
  ++s.height;
  s.data.insert(s.data.end(), {run_length::kEscape, run_length::kEndOfPicture});
  return s;
}

// Absolute runs of every length, and one of 255 pixels across the end of every read, starting 2,
// 4, a third and all but 2 of its bytes before it, the rows ended when full, until `bytes`.
LongStream AbsoluteRunsAcrossReads(std::uint32_t seed, std::uint16_t bits, int width,
                                   std::size_t bytes) {
  Draws draw(seed);
  LongStream s{
      "absolute runs across every read, " + std::to_string(bits) + " bits", bits, width, 1, {}, 0};
  const bool four_bit = bits == 4;
  const std::size_t longest = run_length::AbsoluteCommandBytes(255, four_bit);
  const std::size_t before[] = {2, 4, longest / 3 & ~std::size_t{1}, longest - 2};
  int x = 0;
  const auto end_row_when_full = [&] {
    if (x < width) return false;
    AppendEndOfLine(s.data);
    ++s.height;
    x = 0;
    return true;
  };
  for (std::size_t read = 1; read * kReadBytes < bytes; ++read) {
    const std::size_t start = read * kReadBytes - before[read % 4];
    while (s.data.size() + longest + 2 < start) {
      if (end_row_when_full()) continue;
      const std::uint8_t pixels =
          static_cast<std::uint8_t>(run_length::kFirstAbsoluteRun + draw.Below(253));
      AppendAbsolute(s.data, bits, pixels, draw);
      x += pixels;
    }
    while (s.data.size() < start) {
      if (end_row_when_full()) continue;
      s.data.insert(s.data.end(), {1, draw.Byte()});
      ++x;
    }
    AppendAbsolute(s.data, bits, 255, draw);
    x += 255;
  }
  ++s.height;
  s.data.insert(s.data.end(), {run_length::kEscape, run_length::kEndOfPicture});
  return s;
}

std::vector<LongStream> LongStreams() {
  std::vector<LongStream> streams = {
      DenseRuns(21, 8, 61, kPastTheFirstBuffer + kReadBytes),
      DenseRuns(22, 4, 40, kPastTheFirstBuffer + kReadBytes),
      Deltas(23, 3000, kPastTheFirstBuffer + kReadBytes),
      AbsoluteRunsAcrossReads(24, 8, 1000, kPastTheFirstBuffer + kReadBytes),
      AbsoluteRunsAcrossReads(25, 4, 1000, 5 * kReadBytes),
  };
  for (LongStream& s : streams) s.min_kept = s.data.size() / 2;
  // The data ending inside an absolute run that crosses the end of a read (the second read's
  // starts a third of its bytes before it): the run's pixels that are there show.
  LongStream cut = AbsoluteRunsAcrossReads(26, 8, 1000, 3 * kReadBytes);
  cut.what += ", the data ending inside the last";
  cut.data.resize(2 * kReadBytes + 5);
  cut.min_kept = 2 * kReadBytes;
  streams.push_back(std::move(cut));
  return streams;
}

TEST(RunLengthSampling, StreamsAcrossManyReadsSampleAsTheirExpansion) {
  for (const LongStream& s : LongStreams()) {
    SCOPED_TRACE(s.what);
    const std::vector<std::uint8_t> file =
        WriteBmp(RunLengthFixture(s.bits, s.width, s.height, s.data));
    ASSERT_GE(KeptOf(file).commands.size(), s.min_kept);
    const TBitmap picture = Loaded(file);
    ASSERT_EQ(picture.Height(), s.height);
    const std::vector<TColor> palette = RampPalette(1 << s.bits);
    const std::vector<std::uint8_t> expected =
        ExpandRunLengthsWhole(s.bits, s.width, s.height, s.data);
    const std::size_t width = static_cast<std::size_t>(s.width);
    std::vector<Pixel32> row(width);
    const std::vector<std::int32_t> scattered = ColumnMaps(s.width)[2];
    std::vector<Pixel32> scattered_row(scattered.size());
    for (int y = 0; y < s.height; ++y) {
      const auto want = [&](std::size_t x) {
        return palette[expected[static_cast<std::size_t>(y) * width + x]];
      };
      picture.SampleRun(y, 0, row);
      for (std::size_t x = 0; x < width; ++x)
        ASSERT_EQ(PixelToColor(row[x]), want(x)) << "column " << x << " row " << y;
      if (y % 7 != 0) continue;
      picture.SampleRow(y, scattered, scattered_row, PixelStore::kStreaming);
      for (std::size_t k = 0; k < scattered.size(); ++k)
        ASSERT_EQ(PixelToColor(scattered_row[k]), want(static_cast<std::size_t>(scattered[k])))
            << "column " << scattered[k] << " row " << y;
    }
    for (std::size_t k = 0; k < expected.size(); k += 101) {
      const int x = static_cast<int>(k % width), y = static_cast<int>(k / width);
      ASSERT_EQ(picture.Pixel(x, y), palette[expected[k]]) << "column " << x << " row " << y;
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
