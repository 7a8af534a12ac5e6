// Streamed pixels (for memory the display server reads next) are the pixels ordinary stores
// write: at every picture depth, at every alignment of the destination, at the edges of the
// chunks rows are decoded in, and for pictures cut by the client area's edges.
#include "vcl/pixel_store.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "animation/leaf_path.h"
#include "tests/support/bmp_writer.h"
#include "tests/support/designed_window.h"
#include "vcl/bitmap.h"
#include "vcl/bmp/file_headers.h"
#include "vcl/canvas.h"
#include "vcl/offscreen/offscreen_window.h"

namespace {

constexpr Pixel32 kGuard = 0xA5C3E1F7u;  // never a decoded pixel: its top byte is set
constexpr std::size_t kGuardPixels = 8;
constexpr std::size_t kPixelsPer16Bytes = 4;
// Wider than the 256-pixel chunks other formats are decoded in, with a partial chunk at the end.
constexpr std::int32_t kWidths[] = {1, 2, 3, 4, 5, 7, 17, 255, 256, 257, 513, 600};

// A row buffer whose output starts `offset` pixels past a 16-byte boundary, guarded both sides.
struct GuardedRow {
  std::vector<Pixel32> storage;
  std::size_t start;
  std::size_t width;
  GuardedRow(std::size_t row_width, std::size_t offset) : width(row_width) {
    storage.assign(width + 2 * kGuardPixels + 2 * kPixelsPer16Bytes, kGuard);
    std::size_t aligned = kGuardPixels;
    while (reinterpret_cast<std::uintptr_t>(&storage[aligned]) % 16 != 0) ++aligned;
    start = aligned + offset;
  }
  std::span<Pixel32> Out() { return {&storage[start], width}; }
  // The row with the guards on either side: wherever the buffer lies, the same for the same
  // pixels written.
  std::vector<Pixel32> Seen() const {
    return {storage.begin() + static_cast<std::ptrdiff_t>(start - kGuardPixels),
            storage.begin() + static_cast<std::ptrdiff_t>(start + width + kGuardPixels)};
  }
};

struct PictureCase {
  std::uint16_t bits;
  bool masks;  // BI_BITFIELDS with 5-6-5 (16 bits) or 8-8-8 at odd places (32 bits)
};

std::string Describe(const PictureCase& c, std::int32_t width) {
  return std::to_string(c.bits) + " bpp" + (c.masks ? " bit-fields" : "") + ", width " +
         std::to_string(width);
}

TBitmap Picture(const PictureCase& c, std::int32_t width, std::int32_t height) {
  BmpFixture f;
  f.width = width;
  f.height = height;
  f.bits_per_pixel = c.bits;
  if (c.bits <= 8)
    for (int i = 0; i < (1 << c.bits); ++i)
      f.palette.push_back(RGB(static_cast<std::uint8_t>(i * 37 + 1),
                              static_cast<std::uint8_t>(255 - i),
                              static_cast<std::uint8_t>(i * 13 + 7)));
  if (c.masks) {
    f.compression = kBiBitfields;
    f.write_masks = true;
    f.masks = c.bits == 16 ? std::array<std::uint32_t, 3>{0xF800, 0x07E0, 0x001F}
                           : std::array<std::uint32_t, 3>{0xFF000000u, 0x0000FF00u, 0x00FF0000u};
  }
  for (std::int32_t k = 0; k < width * height; ++k) {
    const auto v = static_cast<std::uint32_t>(k) * 2654435761u;
    f.pixels.push_back(c.bits <= 8 ? v % (1u << c.bits) : c.bits == 16 ? v & 0xFFFF : v >> 8);
  }
  TBitmap picture;
  picture.LoadFromMemory(WriteBmp(f));
  return picture;
}

constexpr PictureCase kPictures[] = {{1, false}, {4, false},  {8, false},  {16, false},
                                     {16, true}, {24, false}, {32, false}, {32, true}};

// Every row of `picture`, from each first column in `firsts`, at each destination alignment:
// streamed and cached give the same pixels and neither writes outside its row.
void ExpectRunsMatch(const TBitmap& picture, const std::string& what) {
  const std::int32_t width = picture.Width();
  for (const std::int32_t first : {0, 1, 3}) {
    if (first >= width) continue;
    const auto count = static_cast<std::size_t>(width - first);
    for (std::size_t offset = 0; offset < kPixelsPer16Bytes; ++offset) {
      for (int row = 0; row < picture.Height(); ++row) {
        GuardedRow cached(count, offset), streamed(count, offset);
        picture.SampleRun(row, first, cached.Out(), PixelStore::kCached);
        picture.SampleRun(row, first, streamed.Out(), PixelStore::kStreaming);
        FinishStreamingStores();
        ASSERT_EQ(streamed.Seen(), cached.Seen())
            << what << ", row " << row << ", first column " << first << ", offset " << offset;
      }
    }
  }
}

TEST(StreamedPixels, RunsAreTheCachedPixelsAtEveryDepthWidthAndAlignment) {
  for (const PictureCase& c : kPictures)
    for (const std::int32_t width : kWidths)
      ExpectRunsMatch(Picture(c, width, 2), Describe(c, width));
}

TEST(StreamedPixels, MappedColumnsAreTheCachedPixels) {
  for (const PictureCase& c : kPictures) {
    for (const std::int32_t width : kWidths) {
      const TBitmap picture = Picture(c, width, 2);
      // Right to left, each column twice: a map no run could stand for.
      std::vector<std::int32_t> columns;
      for (std::int32_t x = width - 1; x >= 0; --x) columns.insert(columns.end(), {x, x});
      for (std::size_t offset = 0; offset < kPixelsPer16Bytes; ++offset) {
        GuardedRow cached(columns.size(), offset), streamed(columns.size(), offset);
        picture.SampleRow(1, columns, cached.Out(), PixelStore::kCached);
        picture.SampleRow(1, columns, streamed.Out(), PixelStore::kStreaming);
        FinishStreamingStores();
        ASSERT_EQ(streamed.Seen(), cached.Seen()) << Describe(c, width) << ", offset " << offset;
      }
    }
  }
}

TEST(StreamedPixels, RowsTheDataStopsInsideOfAreTheCachedPixels) {
  // A 24-bit picture cut inside its last stored row (the top row, stored last) and inside the
  // 16 bytes the four-pixel loads read past a pixel.
  const PictureCase c{24, false};
  for (const std::int32_t width : {5, 17, 257}) {
    BmpFixture f;
    f.width = width;
    f.height = 2;
    for (std::int32_t k = 0; k < 2 * width; ++k) f.pixels.push_back(0x00102030u * (k + 1));
    const std::vector<std::uint8_t> whole = WriteBmp(f);
    for (const std::size_t cut :
         {std::size_t{1}, std::size_t{5}, static_cast<std::size_t>(3 * width / 2)}) {
      std::vector<std::uint8_t> bytes = whole;
      bytes.resize(whole.size() - cut);
      TBitmap picture;
      picture.LoadFromMemory(bytes);
      ExpectRunsMatch(picture, Describe(c, width) + ", cut by " + std::to_string(cut));
    }
  }
}

TEST(StreamedPixels, StorePixelsCopiesExactlyTheRun) {
  for (const std::int32_t width : kWidths) {
    std::vector<Pixel32> from(static_cast<std::size_t>(width));
    for (std::size_t k = 0; k < from.size(); ++k) from[k] = static_cast<Pixel32>(k * 0x010203u);
    for (std::size_t offset = 0; offset < kPixelsPer16Bytes; ++offset) {
      GuardedRow cached(from.size(), offset), streamed(from.size(), offset);
      StorePixels(from, cached.Out().data(), PixelStore::kCached);
      StorePixels(from, streamed.Out().data(), PixelStore::kStreaming);
      FinishStreamingStores();
      ASSERT_EQ(streamed.Seen(), cached.Seen()) << "width " << width << ", offset " << offset;
      EXPECT_TRUE(std::equal(from.begin(), from.end(), streamed.Out().begin()));
    }
  }
}

// An off-screen window whose blocks ask to be streamed, as a shared image's do.
class StreamingWindow : public offscreen::OffscreenWindow {
 public:
  using offscreen::OffscreenWindow::OffscreenWindow;
  PixelBlock BeginBlock(const TRect& area) override {
    PixelBlock block = offscreen::OffscreenWindow::BeginBlock(area);
    block.store = PixelStore::kStreaming;
    return block;
  }
  void Present(const PixelBlock& block) override {
    FinishStreamingStores();
    offscreen::OffscreenWindow::Present(block);
  }
};

using designed_window::kClientHeight;
using designed_window::kClientWidth;

TEST(StreamedPixels, CanvasFramesCutByTheClientAreaAreTheCachedFrames) {
  std::vector<TColor> colors(static_cast<std::size_t>(kLeafPictureWidth) * kLeafPictureHeight);
  for (std::size_t k = 0; k < colors.size(); ++k)
    colors[k] = RGB(static_cast<std::uint8_t>(k), static_cast<std::uint8_t>(k >> 8),
                    static_cast<std::uint8_t>(k * 7));
  TBitmap leaf;
  leaf.LoadFromMemory(MakeBmp24(kLeafPictureWidth, kLeafPictureHeight, colors));
  const TBitmap small = Picture({24, false}, 37, 23);
  const TBitmap indexed = Picture({8, false}, 37, 23);
  const struct {
    const char* what;
    TRect rect;
    const TBitmap& picture;
  } kCases[] = {
      {"the corner frame, whole", LeafRect(0), leaf},
      {"the first frame in view, 1 row", LeafRect(4525), leaf},
      {"the last frame, 3 rows", LeafRect(4500), leaf},
      {"cut by the right edge", {400, 100, 900, 400}, leaf},
      {"cut by the left and top edges", {-123, -77, 377, 223}, leaf},
      {"cut on all four sides", {-3, -5, 700, 460}, leaf},
      {"enlarged, rows repeated", {1, 2, 600, 450}, small},
      {"enlarged 8-bit, rows repeated", {-9, 3, 690, 400}, indexed},
      {"shrunk", {5, 7, 21, 19}, leaf},
  };
  for (const auto& c : kCases) {
    offscreen::OffscreenWindow cached(kClientWidth, kClientHeight);
    StreamingWindow streamed(kClientWidth, kClientHeight);
    TCanvas on_cached(cached), on_streamed(streamed);
    on_cached.StretchDraw(c.rect, c.picture);
    on_streamed.StretchDraw(c.rect, c.picture);
    EXPECT_EQ(streamed.Pixels(), cached.Pixels()) << c.what;
    EXPECT_EQ(streamed.PresentCount(), 1) << c.what;
  }
}

}  // namespace
