#include "vcl/bitmap.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "tests/support/bitmap_checks.h"
#include "tests/support/bmp_writer.h"
#include "vcl/bmp/file_headers.h"
#include "vcl/exception.h"
#include "vcl/messages.h"

namespace {

constexpr std::size_t kFile = 14;  // the file header's size
constexpr std::uint32_t kCore = 12, kInfo = 40, kV4 = 108, kV5 = 124;

// A palette whose entries all differ, none of them black.
std::vector<TColor> DistinctPalette(int entries) {
  std::vector<TColor> out;
  for (int i = 0; i < entries; ++i)
    out.push_back(RGB(static_cast<std::uint8_t>(i * 37 + 1), static_cast<std::uint8_t>(255 - i),
                      static_cast<std::uint8_t>(i * 13 + 7)));
  return out;
}

TBitmap Loaded(const std::vector<std::uint8_t>& bytes) {
  TBitmap picture;
  picture.LoadFromMemory(bytes);
  return picture;
}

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

// ---- Bit-field masks ----

struct MaskCase {
  const char* what;
  std::uint32_t header_size;
  std::uint16_t bits;
  std::uint32_t compression;
  std::array<std::uint32_t, 3> masks;
  std::uint32_t word;
  TColor expected;
};

TEST(BitmapMasks, FieldsAreScaledToEightBits) {
  const MaskCase cases[] = {
      {"5-6-5 red", kInfo, 16, kBiBitfields, {0xF800, 0x07E0, 0x001F}, 0xF800, RGB(255, 0, 0)},
      {"5-6-5 green", kInfo, 16, kBiBitfields, {0xF800, 0x07E0, 0x001F}, 0x07E0, RGB(0, 255, 0)},
      {"5-6-5 halves",
       kInfo,
       16,
       kBiBitfields,
       {0xF800, 0x07E0, 0x001F},
       0x8410,
       RGB(132, 130, 132)},
      {"5-6-5 in a V5 header",
       kV5,
       16,
       kBiBitfields,
       {0xF800, 0x07E0, 0x001F},
       0x001F,
       RGB(0, 0, 255)},
      {"plain 16 bits is 5-5-5", kInfo, 16, kBiRgb, {}, 0x4210, RGB(132, 132, 132)},
      {"plain 16 bits ignores the top bit", kInfo, 16, kBiRgb, {}, 0x8000, clBlack},
      {"plain 32 bits ignores the top byte",
       kInfo,
       32,
       kBiRgb,
       {},
       0xFF123456,
       RGB(0x12, 0x34, 0x56)},
      {"plain 32 bits ignores V4 masks",
       kV4,
       32,
       kBiRgb,
       {0xFF, 0xFF00, 0xFF0000},
       0x00123456,
       RGB(0x12, 0x34, 0x56)},
      {"8-8-8 masks in a V4 header",
       kV4,
       32,
       kBiBitfields,
       {0xFF0000, 0xFF00, 0xFF},
       0xAB102030,
       RGB(0x10, 0x20, 0x30)},
      {"swapped red and blue",
       kInfo,
       32,
       kBiBitfields,
       {0xFF, 0xFF00, 0xFF0000},
       0x00112233,
       RGB(0x33, 0x22, 0x11)},
      {"10-10-10 keeps the top 8 bits",
       kInfo,
       32,
       kBiBitfields,
       {0x3FF00000, 0xFFC00, 0x3FF},
       0x200FFC01,
       RGB(128, 255, 0)},
      {"4-4-4", kInfo, 16, kBiBitfields, {0xF00, 0xF0, 0xF}, 0x0F84, RGB(255, 136, 68)},
      {"one-bit fields", kInfo, 16, kBiBitfields, {0x4, 0x2, 0x1}, 0x5, RGB(255, 0, 255)},
      {"an empty mask reads 0",
       kInfo,
       32,
       kBiBitfields,
       {0xFF0000, 0, 0xFF},
       0x00FFFFFF,
       RGB(255, 0, 255)},
      {"a 16-bit field", kInfo, 16, kBiBitfields, {0xFFFF, 0, 0}, 0x8000, RGB(128, 0, 0)},
  };
  for (const MaskCase& c : cases) {
    SCOPED_TRACE(c.what);
    BmpFixture f;
    f.header_size = c.header_size;
    f.bits_per_pixel = c.bits;
    f.compression = c.compression;
    f.masks = c.masks;
    f.write_masks = c.header_size == kInfo && c.compression == kBiBitfields;
    f.width = 2;
    f.pixels = {c.word, 0};
    const TBitmap picture = Loaded(WriteBmp(f));
    EXPECT_EQ(picture.Pixel(0, 0), c.expected);
    EXPECT_EQ(picture.Pixel(1, 0), clBlack);
    ExpectSamplingMatchesPixel(picture);
  }
}

// ---- Colour tables ----

TEST(BitmapColorTable, CountDecidesWhereThePixelsStart) {
  const std::vector<TColor> table = DistinctPalette(256);
  const struct {
    const char* what;
    std::uint16_t bits;
    std::uint32_t colors_used;
    int entries_written;
    std::vector<std::uint32_t> pixels;
    std::vector<int> expected_entries;  // -1: black
  } cases[] = {
      {"zero count means the full table", 8, 0, 256, {0, 255, 128}, {0, 255, 128}},
      {"short table: indices past it are black", 8, 2, 2, {1, 0, 2, 255}, {1, 0, -1, -1}},
      {"short table at 4 bits", 4, 3, 3, {2, 15}, {2, -1}},
      {"table longer than the depth needs", 1, 16, 16, {1, 0}, {1, 0}},
      {"table of 256 at 4 bits", 4, 256, 256, {15, 3}, {15, 3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    BmpFixture f;
    f.bits_per_pixel = c.bits;
    f.colors_used = c.colors_used;
    f.palette.assign(table.begin(), table.begin() + c.entries_written);
    f.width = static_cast<std::int32_t>(c.pixels.size());
    f.pixels = c.pixels;
    const TBitmap picture = Loaded(WriteBmp(f));
    for (std::size_t x = 0; x < c.pixels.size(); ++x) {
      const int entry = c.expected_entries[x];
      EXPECT_EQ(picture.Pixel(static_cast<int>(x), 0), entry < 0 ? clBlack : table[entry]) << x;
    }
    ExpectSamplingMatchesPixel(picture);
  }
}

TEST(BitmapColorTable, TableOfADirectColourPictureIsSkipped) {
  for (std::uint16_t bits : {16, 24, 32}) {
    SCOPED_TRACE(bits);
    BmpFixture f;
    f.bits_per_pixel = bits;
    f.colors_used = 3;
    f.palette = DistinctPalette(3);
    f.pixels = {bits == 16 ? 0x7FFFu : 0xFFFFFFu};
    EXPECT_EQ(Loaded(WriteBmp(f)).Pixel(0, 0), clWhite);
  }
}

TEST(BitmapColorTable, CoreHeaderTableHasThreeBytesPerEntry) {
  BmpFixture f;
  f.header_size = kCore;
  f.bits_per_pixel = 4;
  f.palette = DistinctPalette(16);
  f.width = 2;
  f.pixels = {15, 1};
  const TBitmap picture = Loaded(WriteBmp(f));
  EXPECT_EQ(picture.Pixel(0, 0), f.palette[15]);
  EXPECT_EQ(picture.Pixel(1, 0), f.palette[1]);
}

// ---- Pixel data that stops short ----

TEST(BitmapTruncation, RowsThatArePresentShowTheRestIsBlack) {
  constexpr int kWidth = 3, kHeight = 4;
  std::vector<TColor> pixels;
  for (int i = 0; i < kWidth * kHeight; ++i)
    pixels.push_back(RGB(10, static_cast<std::uint8_t>(20 * i + 5), 30));
  constexpr std::size_t kHeaders = 14 + 40;
  constexpr std::size_t kStride = 12;  // 9 bytes of pixels, 3 of padding

  struct Case {
    const char* what;
    bool top_down;
    std::size_t data_bytes;
    int whole_rows;      // stored rows that show
    int pixels_of_next;  // pixels of the next stored row that show
  };
  const Case cases[] = {
      {"no pixel data", false, 0, 0, 0},
      {"one row and a half, bottom-up", false, kStride + 7, 1, 2},
      {"one row and a half, top-down", true, kStride + 7, 1, 2},
      {"last row without its padding", false, 3 * kStride + 9, 4, 0},
      {"one byte short of the last row", true, 3 * kStride + 8, 3, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BmpFixture f;
    f.width = kWidth;
    f.height = c.top_down ? -kHeight : kHeight;
    for (TColor p : pixels) f.pixels.push_back(ColorToPixel(p));
    f.truncate_to = kHeaders + c.data_bytes;
    const TBitmap picture = Loaded(WriteBmp(f));
    ASSERT_EQ(picture.Height(), kHeight);
    for (int y = 0; y < kHeight; ++y) {
      const int stored = c.top_down ? y : kHeight - 1 - y;
      for (int x = 0; x < kWidth; ++x) {
        const bool shows =
            stored < c.whole_rows || (stored == c.whole_rows && x < c.pixels_of_next);
        EXPECT_EQ(picture.Pixel(x, y), shows ? pixels[y * kWidth + x] : clBlack) << x << "," << y;
      }
    }
    ExpectSamplingMatchesPixel(picture);
  }
}

TEST(BitmapTruncation, IndexedRowsMissingAreBlackNotEntryZero) {
  BmpFixture f;
  f.bits_per_pixel = 1;
  f.palette = {RGB(1, 2, 3), RGB(4, 5, 6)};
  f.width = 9;  // two bytes of pixels per row
  f.height = -2;
  f.pixels = std::vector<std::uint32_t>(18, 0);
  f.truncate_to = 14 + 40 + 8 + 4 + 1;  // row 0 whole, row 1 with its first 8 pixels
  const TBitmap picture = Loaded(WriteBmp(f));
  EXPECT_EQ(picture.Pixel(8, 0), RGB(1, 2, 3));
  EXPECT_EQ(picture.Pixel(7, 1), RGB(1, 2, 3));
  EXPECT_EQ(picture.Pixel(8, 1), clBlack);
  ExpectSamplingMatchesPixel(picture);
}

// ---- Refusals ----

enum class Failure { kRead, kInvalid };

struct RefusalCase {
  const char* what;
  std::function<void(BmpFixture&)> change;
  Failure failure;
};

// A valid 8-bit, 2 by 2 picture with a 4-entry table, as the cases start from.
BmpFixture ValidIndexed() {
  BmpFixture f;
  f.bits_per_pixel = 8;
  f.colors_used = 4;
  f.palette = DistinctPalette(4);
  f.width = 2;
  f.height = 2;
  f.pixels = {0, 1, 2, 3};
  return f;
}

TEST(BitmapRefusals, EachCauseGivesItsMessage) {
  const RefusalCase cases[] = {
      {"one byte", [](BmpFixture& f) { f.truncate_to = 1; }, Failure::kRead},
      {"shorter than the file header", [](BmpFixture& f) { f.truncate_to = kFile - 1; },
       Failure::kRead},
      {"short and not BM",
       [](BmpFixture& f) {
         f.signature = {'X', 'Y'};
         f.truncate_to = 5;
       },
       Failure::kRead},
      {"no info header", [](BmpFixture& f) { f.truncate_to = kFile; }, Failure::kRead},
      {"ends inside the header size", [](BmpFixture& f) { f.truncate_to = kFile + 3; },
       Failure::kRead},
      {"ends inside the info header", [](BmpFixture& f) { f.truncate_to = kFile + 39; },
       Failure::kRead},
      {"ends inside a V5 header",
       [](BmpFixture& f) {
         f.header_size = kV5;
         f.truncate_to = kFile + 100;
       },
       Failure::kRead},
      {"ends inside a core header",
       [](BmpFixture& f) {
         f.header_size = kCore;
         f.truncate_to = kFile + 11;
       },
       Failure::kRead},
      {"ends before the masks",
       [](BmpFixture& f) {
         f.bits_per_pixel = 16;
         f.compression = kBiBitfields;
         f.masks = {0xF800, 0x07E0, 0x001F};
         f.write_masks = true;
         f.palette.clear();
         f.colors_used = 0;
         f.truncate_to = kFile + 40 + 8;
       },
       Failure::kRead},
      {"ends inside the colour table", [](BmpFixture& f) { f.truncate_to = kFile + 40 + 15; },
       Failure::kRead},
      {"full table announced, four written",
       [](BmpFixture& f) {
         f.colors_used = 0;
         f.pixels.clear();
         f.raw_pixel_data.emplace();
       },
       Failure::kRead},
      {"signature BA",
       [](BmpFixture& f) {
         f.signature = {'B', 'A'};
       },
       Failure::kInvalid},
      {"signature mb",
       [](BmpFixture& f) {
         f.signature = {'m', 'b'};
       },
       Failure::kInvalid},
      {"planes 0", [](BmpFixture& f) { f.planes = 0; }, Failure::kInvalid},
      {"planes 2", [](BmpFixture& f) { f.planes = 2; }, Failure::kInvalid},
      {"planes 2 in a core header",
       [](BmpFixture& f) {
         f.header_size = kCore;
         f.planes = 2;
       },
       Failure::kInvalid},
      {"header size 0", [](BmpFixture& f) { f.header_size = 0; }, Failure::kInvalid},
      {"header size 64", [](BmpFixture& f) { f.header_size = 64; }, Failure::kInvalid},
      {"header size 56", [](BmpFixture& f) { f.header_size = 56; }, Failure::kInvalid},
      {"0 bpp", [](BmpFixture& f) { f.bits_per_pixel = 0; }, Failure::kInvalid},
      {"2 bpp", [](BmpFixture& f) { f.bits_per_pixel = 2; }, Failure::kInvalid},
      {"48 bpp", [](BmpFixture& f) { f.bits_per_pixel = 48; }, Failure::kInvalid},
      {"JPEG compression", [](BmpFixture& f) { f.compression = 4; }, Failure::kInvalid},
      {"alpha bit fields", [](BmpFixture& f) { f.compression = 6; }, Failure::kInvalid},
      {"compression 0xFFFFFFFF", [](BmpFixture& f) { f.compression = 0xFFFFFFFF; },
       Failure::kInvalid},
      {"RLE4 at 8 bpp", [](BmpFixture& f) { f.compression = kBiRle4; }, Failure::kInvalid},
      {"RLE8 at 4 bpp",
       [](BmpFixture& f) {
         f.bits_per_pixel = 4;
         f.compression = kBiRle8;
       },
       Failure::kInvalid},
      {"RLE8 top-down",
       [](BmpFixture& f) {
         f.compression = kBiRle8;
         f.height = -2;
       },
       Failure::kInvalid},
      {"bit fields at 24 bpp",
       [](BmpFixture& f) {
         f.bits_per_pixel = 24;
         f.compression = kBiBitfields;
         f.write_masks = true;
       },
       Failure::kInvalid},
      {"bit fields at 8 bpp", [](BmpFixture& f) { f.compression = kBiBitfields; },
       Failure::kInvalid},
      {"a mask with a gap",
       [](BmpFixture& f) {
         f.bits_per_pixel = 16;
         f.compression = kBiBitfields;
         f.masks = {0xF801, 0x07E0, 0x001E};
         f.write_masks = true;
       },
       Failure::kInvalid},
      {"width 0", [](BmpFixture& f) { f.width = 0; }, Failure::kInvalid},
      {"width -2", [](BmpFixture& f) { f.width = -2; }, Failure::kInvalid},
      {"width INT32_MIN", [](BmpFixture& f) { f.width = INT32_MIN; }, Failure::kInvalid},
      {"height 0", [](BmpFixture& f) { f.height = 0; }, Failure::kInvalid},
      {"core width 0",
       [](BmpFixture& f) {
         f.header_size = kCore;
         f.width = 0;
       },
       Failure::kInvalid},
      {"core height 0",
       [](BmpFixture& f) {
         f.header_size = kCore;
         f.height = 0;
       },
       Failure::kInvalid},
      {"table of 257 entries", [](BmpFixture& f) { f.colors_used = 257; }, Failure::kInvalid},
      {"table of 0xFFFFFFFF entries at 24 bpp",
       [](BmpFixture& f) {
         f.bits_per_pixel = 24;
         f.colors_used = 0xFFFFFFFF;
       },
       Failure::kInvalid},
  };
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.what);
    BmpFixture f = ValidIndexed();
    c.change(f);
    TBitmap picture;
    picture.LoadFromMemory(MakeSolidBmp24(3, 3, clWhite));
    try {
      picture.LoadFromMemory(WriteBmp(f));
      ADD_FAILURE() << "loaded";
    } catch (const EReadError& e) {
      EXPECT_EQ(c.failure, Failure::kRead);
      EXPECT_EQ(e.Message(), "Erreur de lecture du flux");
    } catch (const EInvalidGraphic& e) {
      EXPECT_EQ(c.failure, Failure::kInvalid);
      EXPECT_EQ(e.Message(), "Image bitmap incorrecte");
    }
    EXPECT_TRUE(picture.Empty()) << "a failed load leaves the picture empty";
    EXPECT_EQ(picture.Width(), 0);
    EXPECT_EQ(picture.BitsPerPixel(), 0);
  }
}

TEST(BitmapRefusals, SizeAndOffsetFieldsOfTheFileHeaderAreNotConsulted) {
  std::vector<std::uint8_t> bytes = WriteBmp(ValidIndexed());
  for (std::size_t i = 2; i < 14; ++i) bytes[i] = 0xFF;  // bfSize, reserved, bfOffBits
  const TBitmap picture = Loaded(bytes);
  EXPECT_EQ(PixelsOf(picture), DistinctPalette(4));
}

// ---- Pictures too large to hold ----

TEST(BitmapHugeSizes, RefusedAsNotEnoughMemoryBeforeAnythingIsAllocated) {
  struct Case {
    const char* what;
    std::int32_t width, height;
    std::uint16_t bits;
    std::uint32_t compression;
  };
  const Case cases[] = {
      {"100,000 by 100,000", 100000, 100000, 24, kBiRgb},
      {"100,000 by 100,000 top-down", 100000, -100000, 24, kBiRgb},
      // Expanding this one would take 10 GB: the refusal must come first.
      {"100,000 by 100,000 run-length", 100000, 100000, 8, kBiRle8},
      {"INT32_MAX wide, 1 high", INT32_MAX, 1, 1, kBiRgb},
      {"1 wide, INT32_MIN high", 1, INT32_MIN, 32, kBiRgb},
      {"just past 256 MiB", 8192, 8193, 24, kBiRgb},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BmpFixture f;
    f.width = c.width;
    f.height = c.height;
    f.bits_per_pixel = c.bits;
    f.compression = c.compression;
    if (c.bits <= 8) f.palette = DistinctPalette(1 << c.bits);
    f.raw_pixel_data.emplace(16, 0);
    TBitmap picture;
    try {
      picture.LoadFromMemory(WriteBmp(f));
      ADD_FAILURE() << "loaded";
    } catch (const EOSError& e) {
      EXPECT_EQ(e.ErrorCode(), 8u);
      EXPECT_EQ(e.Message(),
                "Erreur Win32.  Code : 8.\nEspace insuffisant pour traiter cette commande.");
    }
    EXPECT_TRUE(picture.Empty());
  }
}

TEST(BitmapHugeSizes, LargestAcceptedPictureWithoutItsPixelsIsBlack) {
  BmpFixture f;
  f.width = 8192;
  f.height = 8192;  // exactly 256 MiB as 32-bit pixels
  f.raw_pixel_data.emplace(3, 0xFF);
  const TBitmap picture = Loaded(WriteBmp(f));
  EXPECT_EQ(picture.Width(), 8192);
  EXPECT_EQ(picture.Pixel(0, 8191), clWhite);  // the first stored pixel is the bottom-left one
  EXPECT_EQ(picture.Pixel(1, 8191), clBlack);
  EXPECT_EQ(picture.Pixel(8191, 0), clBlack);
  std::vector<std::int32_t> columns = {0, 1, 8191};
  std::vector<Pixel32> row(3);
  picture.SampleRow(8191, columns, row);
  EXPECT_EQ(row, (std::vector<Pixel32>{0xFFFFFF, 0, 0}));
}

// ---- Loading from files ----

class BitmapFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("quenla_bitmap_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string PathOf(const std::string& name) const { return (dir_ / name).string(); }

  std::filesystem::path dir_;
};

TEST_F(BitmapFiles, NamesThatCannotBeReadAsAFileAreOpenErrors) {
  const std::string missing = PathOf("quenla1f.bmp");
  const std::string folder = PathOf("folder.bmp");
  const std::string fifo = PathOf("fifo.bmp");
  std::filesystem::create_directory(folder);
  std::vector<std::string> names = {missing, folder, std::string("quenla_no_such.bmp")};
#if !defined(_WIN32) && !defined(__EMSCRIPTEN__)  // Windows's and the web's hold no FIFOs
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  names.push_back(fifo);
#endif
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    TBitmap picture;
    picture.LoadFromMemory(MakeSolidBmp24(2, 2, clWhite));
    try {
      picture.LoadFromFile(name);  // a FIFO with no writer must not block here
      ADD_FAILURE() << "loaded";
    } catch (const EFOpenError& e) {
      EXPECT_EQ(e.Message(), "Impossible d'ouvrir le fichier " + name);
    }
    EXPECT_TRUE(picture.Empty());
  }
}

TEST_F(BitmapFiles, ZeroLengthFileAndEmptyMemoryAreEmptyPictures) {
  const std::string empty = PathOf("empty.bmp");
  WriteFile(empty, {});
  TBitmap picture;
  picture.LoadFromMemory(MakeSolidBmp24(2, 2, clWhite));
  picture.LoadFromFile(empty);
  EXPECT_TRUE(picture.Empty());
  EXPECT_EQ(picture.BitsPerPixel(), 0);
  picture.LoadFromMemory(MakeSolidBmp24(2, 2, clWhite));
  picture.LoadFromMemory({});
  EXPECT_TRUE(picture.Empty());
}

TEST_F(BitmapFiles, FileLoadsLikeTheSameBytesInMemory) {
  BmpFixture f = ValidIndexed();
  f.header_size = kV4;
  const std::string name = PathOf("quenla2f.bmp");
  WriteFile(name, WriteBmp(f));
  TBitmap from_file;
  from_file.LoadFromFile(name);
  EXPECT_EQ(PixelsOf(from_file), PixelsOf(Loaded(WriteBmp(f))));
  EXPECT_EQ(from_file.Width(), 2);
}

TEST(BitmapValue, MovedPictureKeepsItsPixels) {
  TBitmap first = Loaded(MakeSolidBmp24(3, 2, RGB(1, 2, 3)));
  TBitmap second(std::move(first));
  EXPECT_EQ(second.Pixel(2, 1), RGB(1, 2, 3));
  TBitmap third;
  third = std::move(second);
  EXPECT_EQ(third.Width(), 3);
  EXPECT_EQ(third.Pixel(0, 0), RGB(1, 2, 3));
}

}  // namespace
