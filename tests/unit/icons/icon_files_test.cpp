// The icon files: each PNG and the ICO decoded independently (zlib) to the drawn pixels, the
// largest compressed, the ICO's directory naming each size.
#include "assets/icon_files.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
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

// A PNG read back independently of the writer: every chunk's CRC checked, the IDAT chunks
// joined and inflated by zlib to exactly the rows' size, each row unfiltered by its own filter
// type (any of PNG's five).
struct DecodedPng {
  std::uint32_t width = 0, height = 0;
  int depth = 0, colour_type = 0;
  std::vector<Rgba> pixels;
};

int Paeth(int left, int above, int above_left) {
  const int p = left + above - above_left;
  const int pa = std::abs(p - left), pb = std::abs(p - above), pc = std::abs(p - above_left);
  return pa <= pb && pa <= pc ? left : pb <= pc ? above : above_left;
}

DecodedPng DecodePng(const Bytes& png) {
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
    EXPECT_EQ(crc32(0, typed.data(), static_cast<uInt>(typed.size())), Big32(png, at + 8 + length))
        << type << " chunk's CRC";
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
  const std::size_t stride = out.width * 4;
  // One byte more than the rows hold, so that a stream longer than the picture shows.
  Bytes raw((stride + 1) * out.height + 1);
  uLongf length = raw.size();
  EXPECT_EQ(uncompress(raw.data(), &length, zlib.data(), static_cast<uLong>(zlib.size())), Z_OK)
      << "the pixels inflate";
  EXPECT_EQ(length, (stride + 1) * out.height) << "inflated size";
  Bytes above(stride, 0), row(stride);
  for (std::size_t y = 0; y < out.height && (y + 1) * (stride + 1) <= length; ++y) {
    const std::uint8_t* line = &raw[y * (stride + 1)];
    const int filter = line[0];
    EXPECT_LE(filter, 4) << "filter of row " << y;
    for (std::size_t at = 0; at < stride; ++at) {
      const int left = at >= 4 ? row[at - 4] : 0;
      const int above_left = at >= 4 ? above[at - 4] : 0;
      const int predicted[] = {0, left, above[at], (left + above[at]) / 2,
                               Paeth(left, above[at], above_left)};
      row[at] = static_cast<std::uint8_t>(line[1 + at] + predicted[filter % 5]);
    }
    for (std::size_t x = 0; x < out.width; ++x)
      out.pixels.push_back(Rgba{row[x * 4], row[x * 4 + 1], row[x * 4 + 2], row[x * 4 + 3]});
    above.swap(row);
  }
  return out;
}

void ExpectDrawnPng(const Bytes& png, int size, const std::string& what) {
  const DecodedPng decoded = DecodePng(png);
  EXPECT_EQ(decoded.width, static_cast<std::uint32_t>(size)) << what;
  EXPECT_EQ(decoded.height, static_cast<std::uint32_t>(size)) << what;
  EXPECT_EQ(decoded.depth, 8) << what;
  EXPECT_EQ(decoded.colour_type, 6) << what << ": RGBA";
  EXPECT_TRUE(decoded.pixels == Drawn(size).pixels) << what << ": other pixels than the drawing";
}

// Each committed PNG, and what the encoder writes today, decodes to the drawn pixels; their bytes
// may differ, as another zlib may compress otherwise. When the drawing changes, build the target
// quenla_redraw_pictures and commit the result.
TEST(IconFiles, PngsDecodeToTheDrawnPixels) {
  std::vector<int> sizes(std::begin(leaf_art::kDesktopIconSizes),
                         std::end(leaf_art::kDesktopIconSizes));
  sizes.insert(sizes.end(), std::begin(leaf_art::kWebIconSizes), std::end(leaf_art::kWebIconSizes));
  for (int size : sizes) {
    const std::string name = leaf_art::DesktopIconFileName(size);
    ExpectDrawnPng(ReadAsset(name), size, "committed " + name);
    ExpectDrawnPng(leaf_art::EncodePng(Drawn(size)), size, "encoded " + name);
  }
}

// The icons are compressed: the largest PNG holds 256 KiB of pixels in a fraction of that.
TEST(IconFiles, LargestPngIsCompressed) {
  constexpr std::size_t kLargestPngLimit = 40'000;
  EXPECT_LE(ReadAsset(leaf_art::DesktopIconFileName(256)).size(), kLargestPngLimit);
}

// The directory names 16, 32, 48 and 256 (stored as 0) with images inside the file; the small
// ones are bottom-up BGRA DIBs of double height whose mask marks the transparent pixels, the
// large one a PNG. Checked on the committed file and on what the encoder writes today.
void ExpectDrawnIco(const Bytes& ico, const std::string& what) {
  ASSERT_EQ(Little(ico, 0, 2), 0u) << what;
  ASSERT_EQ(Little(ico, 2, 2), 1u) << what << ": an icon";
  ASSERT_EQ(Little(ico, 4, 2), std::size(leaf_art::kWindowsIconSizes)) << what;
  for (std::size_t k = 0; k < std::size(leaf_art::kWindowsIconSizes); ++k) {
    const int size = leaf_art::kWindowsIconSizes[k];
    const std::size_t entry = 6 + 16 * k;
    EXPECT_EQ(ico.at(entry), size % 256) << what << " " << size;
    EXPECT_EQ(ico.at(entry + 1), size % 256) << what << " " << size;
    EXPECT_EQ(Little(ico, entry + 6, 2), 32u) << what << " " << size << " bits per pixel";
    const std::uint32_t bytes = Little(ico, entry + 8, 4);
    const std::uint32_t offset = Little(ico, entry + 12, 4);
    ASSERT_LE(offset + bytes, ico.size()) << what << " " << size;
    const Bytes image(ico.begin() + offset, ico.begin() + offset + bytes);
    if (size == 256) {
      ExpectDrawnPng(image, size, what + "'s 256-pixel PNG");
      continue;
    }
    const auto side = static_cast<std::uint32_t>(size);
    const std::uint32_t mask_stride = (side + 31) / 32 * 4;
    ASSERT_EQ(bytes, 40 + side * side * 4 + mask_stride * side) << what << " " << size;
    EXPECT_EQ(Little(image, 4, 4), side);
    EXPECT_EQ(Little(image, 8, 4), 2 * side) << "colours and mask";
    for (int y = 0; y < size; ++y) {
      for (int x = 0; x < size; ++x) {
        const Rgba& drawn = Drawn(size).At(x, y);
        const std::size_t row = static_cast<std::size_t>(size - 1 - y);
        const std::size_t at = 40 + (row * side + static_cast<std::size_t>(x)) * 4;
        ASSERT_EQ((Rgba{image[at + 2], image[at + 1], image[at], image[at + 3]}), drawn)
            << what << " " << size << " at " << x << ", " << y;
        const std::uint8_t mask = image[40 + side * side * 4 + row * mask_stride + x / 8];
        ASSERT_EQ((mask >> (7 - x % 8)) & 1, drawn.a == 0 ? 1 : 0)
            << what << " " << size << " mask at " << x;
      }
    }
  }
}

TEST(IconFiles, IcoDirectoryAndImagesHoldEachSize) {
  ExpectDrawnIco(ReadAsset(leaf_art::kWindowsIconFileName), "committed quenla.ico");
  std::vector<Icon> icons;
  for (int size : leaf_art::kWindowsIconSizes) icons.push_back(Drawn(size));
  ExpectDrawnIco(leaf_art::EncodeIco(icons), "encoded quenla.ico");
}

}  // namespace
