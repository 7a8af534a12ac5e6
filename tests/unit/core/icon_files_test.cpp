#include "assets/icon_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "assets/leaf_drawing.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using leaf_art::Icon;
using leaf_art::Rgba;

Bytes ReadAsset(const std::string& name) {
  const std::string path = std::string(QUENLA_ASSETS_DIR) + "/" + name;
  std::ifstream file(path, std::ios::binary);
  EXPECT_TRUE(file) << "cannot open " << path;
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::uint32_t Big32(const Bytes& b, std::size_t at) {
  return (std::uint32_t{b.at(at)} << 24) | (std::uint32_t{b.at(at + 1)} << 16) |
         (std::uint32_t{b.at(at + 2)} << 8) | b.at(at + 3);
}

std::uint32_t Little(const Bytes& b, std::size_t at, int size) {
  std::uint32_t v = 0;
  for (int k = size - 1; k >= 0; --k) v = (v << 8) | b.at(at + static_cast<std::size_t>(k));
  return v;
}

// Drawing the large sizes takes a while under sanitizers: each size is drawn once.
const Icon& Drawn(int size) {
  static std::map<int, Icon> drawn;
  auto found = drawn.find(size);
  if (found == drawn.end()) found = drawn.emplace(size, leaf_art::DrawLeafIcon(size)).first;
  return found->second;
}

// A PNG read back independently of the writer: every chunk's CRC checked, the stored deflate
// blocks joined and checked against their Adler-32, rows unfiltered (filter 0 only).
struct DecodedPng {
  std::uint32_t width = 0, height = 0;
  int depth = 0, colour_type = 0;
  std::vector<Rgba> pixels;
};

DecodedPng DecodeStoredPng(const Bytes& png) {
  DecodedPng out;
  const Bytes signature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  EXPECT_TRUE(std::equal(signature.begin(), signature.end(), png.begin())) << "PNG signature";
  Bytes zlib;
  std::vector<std::string> chunks;
  for (std::size_t at = signature.size(); at + 12 <= png.size();) {
    const std::uint32_t length = Big32(png, at);
    const std::string type(png.begin() + static_cast<std::ptrdiff_t>(at + 4),
                           png.begin() + static_cast<std::ptrdiff_t>(at + 8));
    const std::span<const std::uint8_t> typed(png.data() + at + 4, length + 4);
    EXPECT_EQ(leaf_art::Crc32(typed), Big32(png, at + 8 + length)) << type << " chunk's CRC";
    if (type == "IHDR") {
      out.width = Big32(png, at + 8);
      out.height = Big32(png, at + 12);
      out.depth = png.at(at + 16);
      out.colour_type = png.at(at + 17);
    } else if (type == "IDAT") {
      zlib.insert(zlib.end(), typed.begin() + 4, typed.end());
    }
    chunks.push_back(type);
    at += 12 + length;
  }
  EXPECT_EQ(chunks, (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));
  Bytes raw;
  std::size_t at = 2;
  for (bool last = false; !last && at + 5 <= zlib.size();) {
    last = (zlib[at] & 1) != 0;
    EXPECT_EQ(zlib[at] & 6, 0) << "a stored block";
    const std::uint32_t length = Little(zlib, at + 1, 2);
    EXPECT_EQ(length ^ Little(zlib, at + 3, 2), 0xFFFFu) << "a stored block's NLEN";
    raw.insert(raw.end(), zlib.begin() + static_cast<std::ptrdiff_t>(at + 5),
               zlib.begin() + static_cast<std::ptrdiff_t>(at + 5 + length));
    at += 5 + length;
  }
  std::uint32_t a = 1, b = 0;
  for (std::uint8_t byte : raw) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  EXPECT_EQ(at + 4, zlib.size()) << "the Adler-32 right after the last block";
  EXPECT_EQ(Big32(zlib, at), (b << 16) | a) << "Adler-32";
  const std::size_t row = out.width * 4 + 1;
  EXPECT_EQ(raw.size(), row * out.height);
  for (std::size_t y = 0; y < out.height && (y + 1) * row <= raw.size(); ++y) {
    EXPECT_EQ(raw[y * row], 0) << "filter of row " << y;
    for (std::size_t x = 0; x < out.width; ++x) {
      const std::uint8_t* p = &raw[y * row + 1 + x * 4];
      out.pixels.push_back(Rgba{p[0], p[1], p[2], p[3]});
    }
  }
  return out;
}

// The committed icon files are exactly what the drawing program makes today; when the drawing
// changes, run `quenla_draw_leaves assets` and commit the result.
TEST(IconFiles, CommittedPngsAreWhatTheDrawingProgramDraws) {
  for (int size : leaf_art::kDesktopIconSizes) {
    const Bytes committed = ReadAsset(leaf_art::DesktopIconFileName(size));
    EXPECT_TRUE(committed == leaf_art::EncodePng(Drawn(size)))
        << leaf_art::DesktopIconFileName(size) << " differs from its drawing";
  }
}

TEST(IconFiles, CommittedIcoIsWhatTheDrawingProgramDraws) {
  std::vector<Icon> icons;
  for (int size : leaf_art::kWindowsIconSizes) icons.push_back(Drawn(size));
  EXPECT_TRUE(ReadAsset(leaf_art::kWindowsIconFileName) == leaf_art::EncodeIco(icons));
}

// Read back, each PNG is an 8-bit RGBA picture of its size holding the drawn pixels.
TEST(IconFiles, PngsDecodeToTheDrawnPixels) {
  for (int size : leaf_art::kDesktopIconSizes) {
    const DecodedPng png = DecodeStoredPng(ReadAsset(leaf_art::DesktopIconFileName(size)));
    EXPECT_EQ(png.width, static_cast<std::uint32_t>(size));
    EXPECT_EQ(png.height, static_cast<std::uint32_t>(size));
    EXPECT_EQ(png.depth, 8);
    EXPECT_EQ(png.colour_type, 6) << "RGBA";
    EXPECT_TRUE(png.pixels == Drawn(size).pixels) << size << " pixels";
  }
}

// The directory names 16, 32, 48 and 256 (stored as 0) with images inside the file; the small
// ones are bottom-up BGRA DIBs of double height whose mask marks the transparent pixels, the
// large one a PNG.
TEST(IconFiles, IcoDirectoryAndImagesHoldEachSize) {
  const Bytes ico = ReadAsset(leaf_art::kWindowsIconFileName);
  ASSERT_EQ(Little(ico, 0, 2), 0u);
  ASSERT_EQ(Little(ico, 2, 2), 1u) << "an icon";
  ASSERT_EQ(Little(ico, 4, 2), std::size(leaf_art::kWindowsIconSizes));
  for (std::size_t k = 0; k < std::size(leaf_art::kWindowsIconSizes); ++k) {
    const int size = leaf_art::kWindowsIconSizes[k];
    const std::size_t entry = 6 + 16 * k;
    EXPECT_EQ(ico.at(entry), size % 256) << size;
    EXPECT_EQ(ico.at(entry + 1), size % 256) << size;
    EXPECT_EQ(Little(ico, entry + 6, 2), 32u) << size << " bits per pixel";
    const std::uint32_t bytes = Little(ico, entry + 8, 4);
    const std::uint32_t offset = Little(ico, entry + 12, 4);
    ASSERT_LE(offset + bytes, ico.size()) << size;
    const Bytes image(ico.begin() + offset, ico.begin() + offset + bytes);
    if (size == 256) {
      EXPECT_TRUE(DecodeStoredPng(image).pixels == Drawn(size).pixels);
      continue;
    }
    const auto side = static_cast<std::uint32_t>(size);
    const std::uint32_t mask_stride = (side + 31) / 32 * 4;
    ASSERT_EQ(bytes, 40 + side * side * 4 + mask_stride * side) << size;
    EXPECT_EQ(Little(image, 4, 4), side);
    EXPECT_EQ(Little(image, 8, 4), 2 * side) << "colours and mask";
    for (int y = 0; y < size; ++y) {
      for (int x = 0; x < size; ++x) {
        const Rgba& drawn = Drawn(size).At(x, y);
        const std::size_t row = static_cast<std::size_t>(size - 1 - y);
        const std::size_t at = 40 + (row * side + static_cast<std::size_t>(x)) * 4;
        ASSERT_EQ((Rgba{image[at + 2], image[at + 1], image[at], image[at + 3]}), drawn)
            << size << " at " << x << ", " << y;
        const std::uint8_t mask = image[40 + side * side * 4 + row * mask_stride + x / 8];
        ASSERT_EQ((mask >> (7 - x % 8)) & 1, drawn.a == 0 ? 1 : 0) << size << " mask at " << x;
      }
    }
  }
}

// At every size the icon is a green leaf across a transparent square: opaque green in the
// middle, nothing in the corners away from the leaf, and some pixels partly covered at its edge.
TEST(LeafIcon, IsAnOpaqueGreenLeafOnATransparentSquare) {
  for (int size : leaf_art::kDesktopIconSizes) {
    const Icon& icon = Drawn(size);
    ASSERT_EQ(icon.pixels.size(), static_cast<std::size_t>(size * size));
    const Rgba& middle = icon.At(size / 2, size / 2);
    EXPECT_EQ(middle.a, 255) << size;
    EXPECT_GT(middle.g, middle.r + 40) << size;
    EXPECT_GT(middle.g, middle.b + 40) << size;
    EXPECT_EQ(icon.At(0, 0).a, 0) << size << " upper left";
    EXPECT_EQ(icon.At(size - 1, size - 1).a, 0) << size << " lower right";
    const auto partial =
        std::ranges::count_if(icon.pixels, [](const Rgba& p) { return p.a > 0 && p.a < 255; });
    EXPECT_GT(partial, size / 2) << size << ": a smooth edge";
  }
}

}  // namespace
