/*
 * Builds the seed pictures in memory as named byte strings. Small helpers fill a fixture with a
 * palette, pixel values and header fields, and the bitmap writer turns it into file bytes. Valid
 * pictures come first; the broken ones are made by changing a field or two of a valid fixture, or
 * by poking or cutting bytes already written. The seed program makes each name a file name, so
 * names must stay distinct.
 */
#include "fuzz/seed_pictures.h"

#include <cstddef>

#include "tests/support/bmp_writer.h"

namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::uint32_t kCoreHeader = 12;
constexpr std::uint32_t kInfoHeader = 40;
constexpr std::uint32_t kV4Header = 108;
constexpr std::uint32_t kV5Header = 124;
constexpr std::uint32_t kBiRle8 = 1;
constexpr std::uint32_t kBiRle4 = 2;
constexpr std::uint32_t kBiBitfields = 3;
// Red, green and blue, in that order: five, six and five bits of a 16-bit word.
constexpr std::array<std::uint32_t, 3> kMasks565 = {0xF800, 0x07E0, 0x001F};
constexpr std::array<std::uint32_t, 3> kMasks101010 = {0x3FF00000, 0x000FFC00, 0x000003FF};

constexpr int kWidth = 5;  // odd: every depth's rows need padding
constexpr int kHeight = 3;

// Colours that differ from entry to entry, each channel cut to its low byte. Entry 7 gives red
// 259, kept as 3, green 178 and blue 49; at entry 24 green falls below zero and wraps to 247.
std::vector<TColor> Palette(std::size_t entries) {
  std::vector<TColor> palette;
  for (std::size_t i = 0; i < entries; ++i)
    palette.push_back(RGB(static_cast<std::uint8_t>(37 * i),
                          static_cast<std::uint8_t>(255 - 11 * i),
                          static_cast<std::uint8_t>(i * i)));
  return palette;
}

// Raw pixel values of a kWidth by kHeight picture: indices below 2^bits, or colour words.
std::vector<std::uint32_t> Pixels(int bits, const std::array<std::uint32_t, 3>& masks = {}) {
  // Filled row by row, with n running from 0 to 14. One-bit pictures alternate 0 and 1, while four
  // and eight bits hold n itself. The masks matter just for 16 and 32 bits, so callers with those
  // depths must pass them.
  std::vector<std::uint32_t> pixels;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const std::uint32_t n = static_cast<std::uint32_t>(y * kWidth + x);
      const TColor color = RGB(static_cast<std::uint8_t>(50 * x), static_cast<std::uint8_t>(90 * y),
                               static_cast<std::uint8_t>(17 * n));
      if (bits <= 8)
        pixels.push_back(n % (1u << bits));
      else if (bits == 24)
        pixels.push_back(ColorToPixel(color));
      else
        pixels.push_back(PackWithMasks(color, masks));
    }
  return pixels;
}

BmpFixture Plain(std::uint32_t header_size, int bits) {
  BmpFixture f;
  f.header_size = header_size;
  f.width = kWidth;
  f.height = kHeight;
  f.bits_per_pixel = static_cast<std::uint16_t>(bits);
  // The full table for the depth: 2, 16 or 256 entries. Deeper pictures get none.
  if (bits <= 8) f.palette = Palette(std::size_t{1} << bits);
  // The layouts a reader assumes when a file states no masks: five bits a channel in 16, eight in
  // 32.
  const std::array<std::uint32_t, 3> rgb_masks =
      bits == 16 ? std::array<std::uint32_t, 3>{0x7C00, 0x03E0, 0x001F}
                 : std::array<std::uint32_t, 3>{0xFF0000, 0x00FF00, 0x0000FF};
  f.pixels = Pixels(bits, rgb_masks);
  return f;
}

BmpFixture Bitfields(std::uint32_t header_size, int bits, const std::array<std::uint32_t, 3>& m) {
  BmpFixture f = Plain(header_size, bits);
  f.compression = kBiBitfields;
  f.masks = m;
  // Only the 40-byte header needs its masks written after it; the longer ones have fields for them
  // inside.
  f.write_masks = header_size == kInfoHeader;
  // Plain packed the pixels with the default masks, so they are packed again to agree with the
  // masks the file states.
  f.pixels = Pixels(bits, m);
  return f;
}

// Run-length data exercising every command: runs, an absolute run, a delta, end of line, one
// run past the row's end, and the end of the picture.
BmpFixture RunLength(bool four_bit) {
  BmpFixture f;
  f.width = kWidth;
  f.height = kHeight;
  f.bits_per_pixel = four_bit ? 4 : 8;
  f.compression = four_bit ? kBiRle4 : kBiRle8;
  f.palette = Palette(four_bit ? 16 : 256);
  // With four bits a byte holds two pixels, high half first, so a run of three with 0x12 gives 1,
  // 2, 1. With eight bits it is one palette index.
  const std::uint8_t a = four_bit ? 0x12 : 7, b = four_bit ? 0x3F : 200;
  f.raw_pixel_data = std::vector<std::uint8_t>{
      3, a, 0, 0,              // row 0: three pixels, end of line
      0, 4, b, a, b, a, 0, 0,  // row 1: an absolute run of four, end of line
      0, 2, 2, 1, 9, b,        // delta two right, one up; a run cut at the row's end
      0, 1};                   // end of picture
  return f;
}

std::vector<std::uint8_t> Cut(std::vector<std::uint8_t> bytes, std::size_t size) {
  // The minimum keeps a size past the end from growing the file with zeros. Working on a copy lets
  // one picture be cut many times.
  bytes.resize(std::min(size, bytes.size()));
  return bytes;
}

}  // namespace

std::vector<SeedPicture> SeedPictures() {
  std::vector<SeedPicture> seeds;
  // Encodes the fixture at once, so the caller can go on changing it for the next seed.
  const auto add = [&seeds](std::string name, const BmpFixture& fixture) {
    seeds.push_back({std::move(name), WriteBmp(fixture)});
  };

  // Every header version with every depth it can hold, bottom-up and top-down.
  for (int bits : {1, 4, 8, 24}) add("core_" + std::to_string(bits), Plain(kCoreHeader, bits));
  for (std::uint32_t header : {kInfoHeader, kV4Header, kV5Header}) {
    const std::string prefix = "info" + std::to_string(header) + "_";
    for (int bits : {1, 4, 8, 16, 24, 32}) {
      add(prefix + std::to_string(bits), Plain(header, bits));
      BmpFixture top_down = Plain(header, bits);
      // A negative height marks rows stored top first; the fixture is otherwise the same as its
      // bottom-up twin.
      top_down.height = -kHeight;
      add(prefix + std::to_string(bits) + "_top_down", top_down);
    }
    add(prefix + "16_bitfields_565", Bitfields(header, 16, kMasks565));
    add(prefix + "32_bitfields_101010", Bitfields(header, 32, kMasks101010));
    add(prefix + "32_bitfields_888", Bitfields(header, 32, {0xFF0000, 0x00FF00, 0x0000FF}));
  }
  add("rle8", RunLength(false));
  add("rle4", RunLength(true));
  BmpFixture one_pixel;
  one_pixel.pixels = {0x00C80A1E};
  add("rgb24_1x1", one_pixel);
  BmpFixture short_table = Plain(kInfoHeader, 8);
  // The pixels still run from 0 to 14, so indices 3 to 14 point past this three-entry table.
  short_table.colors_used = 3;
  short_table.palette = Palette(3);
  add("info40_8_three_colours", short_table);

  // Broken on purpose: each one fails, or nearly fails, one check of the reader.
  seeds.push_back({"empty", {}});
  BmpFixture f = Plain(kInfoHeader, 24);
  f.signature = {'B', 'A'};
  add("bad_signature", f);
  for (std::uint16_t planes : {0, 2}) {
    f = Plain(kInfoHeader, 24);
    f.planes = planes;
    add("planes_" + std::to_string(planes), f);
  }
  for (std::uint16_t bits : {0, 2, 7, 48}) {
    f = Plain(kInfoHeader, 24);
    f.bits_per_pixel = bits;
    f.raw_pixel_data = std::vector<std::uint8_t>(64, 0x5A);  // the writer packs only real depths
    add("bits_" + std::to_string(bits), f);
  }
  // Sizes around the known ones: below them all, between 12 and 40, one above 40, and between 40
  // and 108.
  for (std::uint32_t header : {0u, 16u, 41u, 64u}) {
    f = Plain(kInfoHeader, 24);
    f.header_size = header;
    add("header_size_" + std::to_string(header), f);
  }
  // The writer pads a header to its stated size: poke this one into a normal file instead.
  std::vector<std::uint8_t> huge_header = WriteBmp(Plain(kInfoHeader, 24));
  // The header's size is its first field, right after the 14-byte file header; four 0xFF bytes
  // make it 4294967295.
  for (std::size_t k = 0; k < 4; ++k) huge_header[kFileHeaderSize + k] = 0xFF;
  seeds.push_back({"header_size_4294967295", huge_header});
  f = Plain(kInfoHeader, 24);
  f.compression = 9;
  add("compression_unknown", f);
  f = Plain(kInfoHeader, 8);
  f.compression = kBiRle4;
  add("rle4_on_8_bits", f);
  f = RunLength(false);
  f.height = -kHeight;
  add("rle8_top_down", f);
  // The red mask has set bits in two separate groups, and the blue mask is empty.
  f = Bitfields(kInfoHeader, 16, {0xF00F, 0x0FF0, 0});
  add("bitfields_split_mask", f);
  f = Plain(kInfoHeader, 8);
  // One more than eight bits can index, while the palette keeps its 256 entries.
  f.colors_used = 257;
  add("colors_used_257", f);
  f = Plain(kInfoHeader, 24);
  f.width = 0;
  add("width_0", f);
  // Carries on from the fixture above, so just the width changes.
  f.width = -kWidth;
  add("width_negative", f);
  f = Plain(kInfoHeader, 24);
  f.height = 0;
  add("height_0", f);
  // Has no positive counterpart in 32 bits, so a reader that simply negates it overflows.
  f.height = INT32_MIN;
  add("height_most_negative", f);
  f = Plain(kInfoHeader, 1);
  // A one-bit row this wide takes 268435456 bytes, and that times the height is far beyond 32
  // bits.
  f.width = 0x7FFFFFFF;
  f.height = 0x7FFFFFFF;
  add("size_huge", f);
  f = RunLength(false);
  // Claims 700000 pixels from 20 bytes of runs, which the data's length alone cannot disprove.
  f.width = 1000;
  f.height = 700;
  add("rle8_large_from_little_data", f);

  const std::vector<std::uint8_t> masked = WriteBmp(Bitfields(kInfoHeader, 16, kMasks565));
  const std::vector<std::uint8_t> indexed = WriteBmp(Plain(kInfoHeader, 8));
  const std::vector<std::uint8_t> core = WriteBmp(Plain(kCoreHeader, 8));
  seeds.push_back({"cut_in_signature", Cut(indexed, 1)});
  seeds.push_back({"cut_in_file_header", Cut(indexed, 13)});
  seeds.push_back({"cut_after_file_header", Cut(indexed, 14)});
  seeds.push_back({"cut_in_info_header", Cut(indexed, 30)});
  seeds.push_back({"cut_in_core_header", Cut(core, 20)});
  // Ends halfway through the second of three four-byte masks.
  seeds.push_back({"cut_in_masks", Cut(masked, 14 + 40 + 6)});
  // Leaves 100 whole four-byte entries and one byte of the next; the core table below has
  // three-byte entries.
  seeds.push_back({"cut_in_colour_table", Cut(indexed, 14 + 40 + 4 * 100 + 1)});
  seeds.push_back({"cut_in_core_colour_table", Cut(core, 14 + 12 + 3 * 100 + 2)});
  // A row is five bytes padded to eight, so one byte of the last stored row remains.
  seeds.push_back({"cut_in_pixels", Cut(indexed, indexed.size() - 7)});
  return seeds;
}
