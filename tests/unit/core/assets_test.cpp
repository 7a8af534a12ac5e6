// The bundled pictures: the committed files are what the drawing program draws, in the layout
// the program reads, pixel for pixel, each leaf its colour; and the drawing's BMP writer.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "assets/leaf_drawing.h"
#include "vcl/bitmap.h"

namespace {

using leaf_art::LeafPicture;
using leaf_art::Rgb;

template <typename Which>
std::vector<std::uint8_t> ReadCommitted(Which which) {
  const std::string path = std::string(QUENLA_ASSETS_DIR) + "/" + std::string(FileName(which));
  std::ifstream file(path, std::ios::binary);
  EXPECT_TRUE(file) << "cannot open " << path;
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::uint32_t Field(const std::vector<std::uint8_t>& bytes, std::size_t offset, int size) {
  std::uint32_t v = 0;
  for (int k = size - 1; k >= 0; --k) v = (v << 8) | bytes.at(offset + k);
  return v;
}

// Drawing takes a while under sanitizers: each picture is drawn once for all the tests.
const leaf_art::Picture& Drawn(LeafPicture which) {
  static const leaf_art::Picture kRising = DrawLeafPicture(LeafPicture::kRising);
  static const leaf_art::Picture kFalling = DrawLeafPicture(LeafPicture::kFalling);
  return which == LeafPicture::kRising ? kRising : kFalling;
}

TColor AsColor(const Rgb& c) {
  return RGB(static_cast<std::uint8_t>(c.r), static_cast<std::uint8_t>(c.g),
             static_cast<std::uint8_t>(c.b));
}

// The committed files are exactly what the drawing program makes today; when the drawing
// changes, run `quenla_draw_leaves assets` and commit the result.
TEST(BundledPictures, CommittedFilesAreWhatTheDrawingProgramDraws) {
  for (LeafPicture which : leaf_art::kAllPictures) {
    const std::vector<std::uint8_t> drawn = EncodeBmp24(Drawn(which));
    const std::vector<std::uint8_t> committed = ReadCommitted(which);
    ASSERT_EQ(committed.size(), drawn.size()) << FileName(which);
    std::size_t first_difference = 0;
    while (first_difference < drawn.size() &&
           drawn[first_difference] == committed[first_difference])
      ++first_difference;
    EXPECT_EQ(first_difference, drawn.size())
        << FileName(which) << " differs from its drawing at byte " << first_difference;
  }
}

// The installer's pictures likewise, at the sizes its pages show unscaled, in a layout its
// pages load: 24 bits, bottom-up, rows padded to four bytes.
TEST(InstallerPictures, CommittedFilesAreWhatTheDrawingProgramDrawsAtThePagesSizes) {
  using leaf_art::InstallerPicture;
  struct Expected {
    InstallerPicture which;
    std::uint32_t width, height;
  };
  const Expected expected[] = {{InstallerPicture::kWizard, 164, 314},
                               {InstallerPicture::kHeader, 150, 57}};
  for (const Expected& e : expected) {
    const std::vector<std::uint8_t> committed = ReadCommitted(e.which);
    EXPECT_EQ(committed, EncodeBmp24(DrawInstallerPicture(e.which))) << FileName(e.which);
    ASSERT_GE(committed.size(), 54u) << FileName(e.which);
    const std::uint32_t stride = (e.width * 3 + 3) & ~3u;
    EXPECT_EQ(Field(committed, 18, 4), e.width) << FileName(e.which);
    EXPECT_EQ(Field(committed, 22, 4), e.height) << FileName(e.which);
    EXPECT_EQ(Field(committed, 28, 2), 24u) << FileName(e.which);
    EXPECT_EQ(committed.size(), 54 + stride * e.height) << FileName(e.which);
  }
}

// The headers a reader of the animation's pictures sees: 500 by 300, 24 bits, bottom-up, the
// 40-byte info header, pixels right after it, no colour table.
TEST(BundledPictures, HeadersAreTheUncompressedBottomUp24BitLayout) {
  struct HeaderField {
    std::size_t offset;
    int size;
    std::uint32_t expected;
    const char* name;
  };
  constexpr std::uint32_t kDataSize = 500 * 3 * 300;  // 1500-byte rows need no padding
  const HeaderField fields[] = {
      {0, 2, 'B' | ('M' << 8), "signature"},
      {2, 4, 14 + 40 + kDataSize, "file size"},
      {10, 4, 54, "pixel offset"},
      {14, 4, 40, "info header size"},
      {18, 4, 500, "width"},
      {22, 4, 300, "height (positive: bottom-up)"},
      {26, 2, 1, "planes"},
      {28, 2, 24, "bits per pixel"},
      {30, 4, 0, "compression"},
      {34, 4, kDataSize, "image size"},
      {46, 4, 0, "colours used"},
  };
  for (LeafPicture which : leaf_art::kAllPictures) {
    const std::vector<std::uint8_t> bytes = ReadCommitted(which);
    ASSERT_EQ(bytes.size(), 14 + 40 + kDataSize) << FileName(which);
    for (const HeaderField& f : fields)
      EXPECT_EQ(Field(bytes, f.offset, f.size), f.expected) << FileName(which) << ": " << f.name;
  }
}

// Read back by the program's own picture class, every pixel lands where it was drawn: this
// catches a flipped row order or swapped red and blue in the writer.
TEST(BundledPictures, LoadWithTheProgramsPictureClassPixelForPixel) {
  for (LeafPicture which : leaf_art::kAllPictures) {
    const leaf_art::Picture& drawn = Drawn(which);
    TBitmap picture;
    picture.LoadFromFile(std::string(QUENLA_ASSETS_DIR) + "/" + std::string(FileName(which)));
    ASSERT_EQ(picture.Width(), 500);
    ASSERT_EQ(picture.Height(), 300);
    ASSERT_EQ(picture.BitsPerPixel(), 24);
    for (int y = 0; y < drawn.height; ++y)
      for (int x = 0; x < drawn.width; ++x)
        ASSERT_EQ(picture.Pixel(x, y), AsColor(drawn.At(x, y)))
            << FileName(which) << " at " << x << ", " << y;
  }
}

// The rising leaf is green, the falling one golden, and each sits on a pale sky: the file names
// must not be swapped, and the sky must stay lighter than the leaf.
TEST(BundledPictures, RisingLeafIsGreenFallingLeafIsGoldenOnAPaleSky) {
  struct Look {
    LeafPicture which;
    int leaf_x, leaf_y;  // a point on the blade, off the midrib and veins
    bool green;
  };
  const Look looks[] = {{LeafPicture::kRising, 200, 150, true},
                        {LeafPicture::kFalling, 320, 180, false}};
  for (const Look& look : looks) {
    const leaf_art::Picture& p = Drawn(look.which);
    const Rgb leaf = p.At(look.leaf_x, look.leaf_y);
    if (look.green) {
      EXPECT_GT(leaf.g, leaf.r + 40) << FileName(look.which);
      EXPECT_GT(leaf.g, leaf.b + 40) << FileName(look.which);
    } else {
      EXPECT_GT(leaf.r, leaf.g + 20) << FileName(look.which);
      EXPECT_GT(leaf.g, leaf.b + 60) << FileName(look.which);
    }
    const Rgb sky = p.At(470, 150);
    EXPECT_GT(sky.r + sky.g + sky.b, 3 * 190) << FileName(look.which);
    EXPECT_GT(sky.r + sky.g + sky.b, leaf.r + leaf.g + leaf.b + 150) << FileName(look.which);
  }
}

// The writer on a picture whose rows need padding: rows go bottom first, blue-green-red, each
// padded with zeros to four bytes, and the picture class reads the same colours back.
TEST(LeafBmpWriter, PadsRowsAndStoresThemBottomUp) {
  const leaf_art::Picture tiny{3,
                               2,
                               {{1, 2, 3},
                                {4, 5, 6},
                                {7, 8, 9},  // top row
                                {10, 11, 12},
                                {13, 14, 15},
                                {16, 17, 18}}};
  const std::vector<std::uint8_t> bytes = EncodeBmp24(tiny);
  const std::vector<std::uint8_t> pixels(bytes.begin() + 54, bytes.end());
  const std::vector<std::uint8_t> expected = {12, 11, 10, 15, 14, 13, 18, 17, 16, 0, 0, 0,
                                              3,  2,  1,  6,  5,  4,  9,  8,  7,  0, 0, 0};
  EXPECT_EQ(pixels, expected);
  EXPECT_EQ(Field(bytes, 2, 4), bytes.size());
  EXPECT_EQ(Field(bytes, 34, 4), expected.size());

  TBitmap picture;
  picture.LoadFromMemory(bytes);
  ASSERT_EQ(picture.Width(), 3);
  ASSERT_EQ(picture.Height(), 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(picture.Pixel(x, y), AsColor(tiny.At(x, y)));
}

}  // namespace
