// A small BMP writer for test fixtures (bmp_writer.h).
#include "tests/support/bmp_writer.h"

#include <bit>
#include <fstream>
#include <stdexcept>

namespace {

// Builds BMP files in memory from a BmpFixture, and checks nothing on the way, so contradictory
// fields come out as the test set them. WriteBmp settles the pixel bytes first because the info
// header stores their size. It then gathers the info header, masks and palette in one buffer,
// whose length fixes the pixel offset in the file header. MakeBmp24 and MakeSolidBmp24 are
// shortcuts through the same path.
constexpr std::uint32_t kFileHeaderSize = 14;
constexpr std::uint32_t kCoreHeaderSize = 12;
constexpr std::uint32_t kInfoHeaderSize = 40;

void Put8(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
}
// Low byte first whatever the host's byte order: 0x1234 is written as 34 12. Higher bits are
// dropped.
void Put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

// Rows bottom-up (or top-down when height < 0), each padded to 4 bytes; sub-byte pixels are
// packed from the high bits.
std::vector<std::uint8_t> PackPixels(const BmpFixture& f) {
  std::vector<std::uint8_t> out;
  const std::size_t width = static_cast<std::size_t>(f.width > 0 ? f.width : 0);
  // Widened to 64 bits before the sign changes, since the lowest 32-bit height has no positive
  // counterpart in 32 bits.
  const std::size_t height =
      static_cast<std::size_t>(f.height < 0 ? -std::int64_t{f.height} : f.height);
  // Too few pixel values give no pixel data at all rather than a partial picture; WriteBmp still
  // writes the headers around it.
  if (f.bits_per_pixel == 0 || f.pixels.size() < width * height) return out;
  // Rounds the row's bits up to whole 32-bit words: 3 pixels of 24 bits are 72 bits, (72 + 31) /
  // 32 = 3 words, 12 bytes.
  const std::size_t stride = (width * f.bits_per_pixel + 31) / 32 * 4;
  for (std::size_t stored = 0; stored < height; ++stored) {
    const std::size_t y = f.height < 0 ? stored : height - 1 - stored;
    std::vector<std::uint8_t> row(stride, 0);
    for (std::size_t x = 0; x < width; ++x) {
      const std::uint32_t v = f.pixels[y * width + x];
      const std::size_t bit = x * f.bits_per_pixel;
      if (f.bits_per_pixel == 0 || (f.bits_per_pixel < 8 && 8 % f.bits_per_pixel != 0)) {
        // A depth no BMP has (a refusal test): its rows stay zero.
      } else if (f.bits_per_pixel < 8) {
        // The leftmost pixel takes the highest bits: at 4 bits, x = 0 shifts by 4 and x = 1 by 0.
        // The value is masked first so that an oversized index cannot spill into its neighbour.
        const int shift = 8 - f.bits_per_pixel - static_cast<int>(bit % 8);
        row[bit / 8] |= static_cast<std::uint8_t>((v & ((1u << f.bits_per_pixel) - 1)) << shift);
      } else {
        // Low byte first, so 0x00RRGGBB is stored as blue, green, red. Past the value's four bytes
        // the row gets zeros, as shifting a 32-bit value by 32 or more is undefined.
        for (std::size_t b = 0; b < f.bits_per_pixel / 8u; ++b)
          row[bit / 8 + b] = b < sizeof v ? static_cast<std::uint8_t>(v >> (8 * b)) : 0;
      }
    }
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}

void PutInfoFields(std::vector<std::uint8_t>& out, const BmpFixture& f, std::uint32_t image_size) {
  Put32(out, static_cast<std::uint32_t>(f.width));
  Put32(out, static_cast<std::uint32_t>(f.height));
  Put16(out, f.planes);
  Put16(out, f.bits_per_pixel);
  Put32(out, f.compression);
  Put32(out, image_size);
  Put32(out, 2835);  // 72 dots per inch
  Put32(out, 2835);
  Put32(out, f.colors_used);
  Put32(out, 0);
}

}  // namespace

std::vector<std::uint8_t> WriteBmp(const BmpFixture& f) {
  const std::vector<std::uint8_t> pixels = f.raw_pixel_data ? *f.raw_pixel_data : PackPixels(f);
  std::vector<std::uint8_t> header;
  Put32(header, f.header_size);
  if (f.header_size == kCoreHeaderSize) {
    // Only the low 16 bits are kept: a height of -2 is stored as 0xFFFE.
    Put16(header, static_cast<std::uint32_t>(f.width));
    Put16(header, static_cast<std::uint32_t>(f.height));
    Put16(header, f.planes);
    Put16(header, f.bits_per_pixel);
  } else if (f.header_size >= kInfoHeaderSize) {
    PutInfoFields(header, f, static_cast<std::uint32_t>(pixels.size()));
    if (f.header_size > kInfoHeaderSize) {
      for (std::uint32_t mask : f.masks) Put32(header, mask);
      Put32(header, 0);           // alpha mask
      Put32(header, 0x73524742);  // LCS_sRGB
    }
    // The fields above fill 60 bytes, so a 108-byte header gains 48 zeros, while a size between 40
    // and 60 is cut back to the length it declares.
    header.resize(f.header_size, 0);  // end points, gamma, intent, profile
  } else {
    header.resize(f.header_size, 0);
  }
  if (f.write_masks)
    for (std::uint32_t mask : f.masks) Put32(header, mask);
  for (TColor c : f.palette) {
    Put8(header, GetBValue(c));
    Put8(header, GetGValue(c));
    Put8(header, GetRValue(c));
    if (f.header_size != kCoreHeaderSize) Put8(header, 0);
  }

  std::vector<std::uint8_t> out;
  Put8(out, static_cast<std::uint8_t>(f.signature[0]));
  Put8(out, static_cast<std::uint8_t>(f.signature[1]));
  // Counts the palette entries really written, not colors_used: a 40-byte header with two entries
  // gives 14 + 40 + 8 = 62.
  const auto offset = static_cast<std::uint32_t>(kFileHeaderSize + header.size());
  // Computed before any truncation, so a cut file still declares its full size.
  Put32(out, offset + static_cast<std::uint32_t>(pixels.size()));
  Put32(out, 0);
  Put32(out, offset);
  out.insert(out.end(), header.begin(), header.end());
  out.insert(out.end(), pixels.begin(), pixels.end());
  if (f.truncate_to && *f.truncate_to < out.size()) out.resize(*f.truncate_to);
  return out;
}

std::uint32_t PackWithMasks(TColor color, const std::array<std::uint32_t, 3>& masks) {
  const std::uint32_t channels[3] = {GetRValue(color), GetGValue(color), GetBValue(color)};
  std::uint32_t word = 0;
  for (int c = 0; c < 3; ++c) {
    // An empty mask has 32 trailing zeros, and a shift that wide is undefined.
    if (masks[c] == 0) continue;
    const int low = std::countr_zero(masks[c]);
    const int width = std::popcount(masks[c]);
    // Keeps the channel's top bits: red 200 under 0xF800 has width 5, so 200 >> 3 = 25, and 25 <<
    // 11 = 0xC800.
    const std::uint32_t v = width >= 8 ? channels[c] << (width - 8) : channels[c] >> (8 - width);
    word |= (v << low) & masks[c];
  }
  return word;
}

std::vector<std::uint8_t> MakeBmp24(int width, int height, const std::vector<TColor>& pixels) {
  BmpFixture f;
  f.width = width;
  f.height = height;
  f.pixels.reserve(pixels.size());
  for (TColor c : pixels) f.pixels.push_back(ColorToPixel(c));
  return WriteBmp(f);
}

std::vector<std::uint8_t> MakeSolidBmp24(int width, int height, TColor color) {
  return MakeBmp24(width, height,
                   std::vector<TColor>(static_cast<std::size_t>(width) * height, color));
}

void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (!file) throw std::runtime_error("cannot write " + path);
  file.write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}
