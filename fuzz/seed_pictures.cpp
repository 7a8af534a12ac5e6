#include "fuzz/seed_pictures.h"

#include <cstddef>

#include "tests/support/bmp_writer.h"

namespace {

// Offsets in a file with the 40-byte info header.
constexpr std::size_t kFileHeaderSize = 14;
constexpr std::size_t kWidthOffset = 18;
constexpr std::size_t kHeightOffset = 22;
constexpr std::size_t kPlanesOffset = 26;
constexpr std::size_t kBitCountOffset = 28;
constexpr std::size_t kCompressionOffset = 30;
constexpr std::size_t kColorsUsedOffset = 46;
constexpr std::size_t kInfoHeaderEnd = 54;

void Poke16(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
  bytes.at(at) = static_cast<std::uint8_t>(value);
  bytes.at(at + 1) = static_cast<std::uint8_t>(value >> 8);
}
void Poke32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
  Poke16(bytes, at, value & 0xFFFFu);
  Poke16(bytes, at + 2, value >> 16);
}

std::vector<TColor> Gradient(int width, int height) {
  std::vector<TColor> pixels;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      pixels.push_back(RGB(static_cast<std::uint8_t>(40 * x), static_cast<std::uint8_t>(60 * y),
                           static_cast<std::uint8_t>(x ^ y)));
  return pixels;
}

std::vector<std::uint8_t> Changed(std::vector<std::uint8_t> bytes, std::size_t at,
                                  std::uint32_t value, bool wide = true) {
  if (wide)
    Poke32(bytes, at, value);
  else
    Poke16(bytes, at, value);
  return bytes;
}

std::vector<std::uint8_t> Cut(std::vector<std::uint8_t> bytes, std::size_t size) {
  bytes.resize(size);
  return bytes;
}

}  // namespace

std::vector<SeedPicture> SeedPictures() {
  std::vector<SeedPicture> seeds;
  const auto add = [&seeds](std::string name, std::vector<std::uint8_t> bytes) {
    seeds.push_back({std::move(name), std::move(bytes)});
  };

  const std::vector<std::uint8_t> small = MakeBmp24(5, 3, Gradient(5, 3));
  add("rgb24_1x1", MakeSolidBmp24(1, 1, RGB(200, 10, 30)));
  add("rgb24_5x3_padded_rows", small);
  add("rgb24_4x4", MakeBmp24(4, 4, Gradient(4, 4)));
  add("rgb24_5x3_top_down", Changed(small, kHeightOffset, static_cast<std::uint32_t>(-3)));

  // Broken on purpose: each one fails, or nearly fails, one check of the reader.
  add("empty", {});
  add("bad_magic", Changed(small, 0, 'B' | ('N' << 8), false));
  add("planes_0", Changed(small, kPlanesOffset, 0, false));
  add("planes_2", Changed(small, kPlanesOffset, 2, false));
  add("bits_0", Changed(small, kBitCountOffset, 0, false));
  add("bits_7", Changed(small, kBitCountOffset, 7, false));
  add("compression_unknown", Changed(small, kCompressionOffset, 9));
  add("colors_used_257", Changed(small, kColorsUsedOffset, 257));
  add("width_0", Changed(small, kWidthOffset, 0));
  add("width_huge", Changed(small, kWidthOffset, 0x7FFFFFFFu));
  add("height_huge", Changed(small, kHeightOffset, 0x7FFFFFFFu));
  add("height_most_negative", Changed(small, kHeightOffset, 0x80000000u));
  add("header_size_unknown", Changed(small, kFileHeaderSize, 41));
  add("cut_in_magic", Cut(small, 1));
  add("cut_in_file_header", Cut(small, kFileHeaderSize - 1));
  add("cut_after_file_header", Cut(small, kFileHeaderSize));
  add("cut_in_info_header", Cut(small, kFileHeaderSize + 20));
  add("cut_after_info_header", Cut(small, kInfoHeaderEnd));
  add("cut_in_pixels", Cut(small, small.size() - 5));
  return seeds;
}
