// The BMP file format's headers as they are stored, and their readers. Private to the BMP reader
// (vcl/bmp): the rest of the class layer sees only a picture's layout (vcl/bmp/layout.h).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "vcl/bmp/byte_reader.h"

inline constexpr std::uint16_t kSignatureBM = 0x4D42;  // "BM", read little-endian

// biCompression values.
inline constexpr std::uint32_t kBiRgb = 0;
inline constexpr std::uint32_t kBiRle8 = 1;
inline constexpr std::uint32_t kBiRle4 = 2;
inline constexpr std::uint32_t kBiBitfields = 3;

// The colour table's entries: RGBTRIPLE after a core header, RGBQUAD after any other.
inline constexpr std::size_t kCoreTableEntrySize = 3;
inline constexpr std::size_t kInfoTableEntrySize = 4;

// BITMAPFILEHEADER. Only the signature is consulted: the size and offset fields are often wrong
// in files written by hand-made tools, and the pixels always follow the colour table.
struct BmpFileHeader {
  static constexpr std::size_t kSize = 14;
  std::uint16_t type = 0;
  std::uint32_t size = 0;
  std::uint16_t reserved1 = 0;
  std::uint16_t reserved2 = 0;
  std::uint32_t off_bits = 0;
};

// BITMAPCOREHEADER: unsigned 16-bit sizes, always bottom-up, RGBTRIPLE colour table.
struct BmpCoreHeader {
  static constexpr std::uint32_t kSize = 12;
  std::uint32_t size = 0;
  std::uint16_t width = 0;
  std::uint16_t height = 0;
  std::uint16_t planes = 0;
  std::uint16_t bit_count = 0;
};

// BITMAPINFOHEADER: a negative height means the rows are stored top-down.
struct BmpInfoHeader {
  static constexpr std::uint32_t kSize = 40;
  std::uint32_t size = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::uint16_t planes = 0;
  std::uint16_t bit_count = 0;
  std::uint32_t compression = 0;
  std::uint32_t size_image = 0;
  std::int32_t x_pels_per_meter = 0;
  std::int32_t y_pels_per_meter = 0;
  std::uint32_t clr_used = 0;
  std::uint32_t clr_important = 0;
};

// BITMAPV4HEADER: the info header plus colour masks (used with BI_BITFIELDS) and colour space.
struct BmpV4Header {
  static constexpr std::uint32_t kSize = 108;
  BmpInfoHeader info;
  std::uint32_t red_mask = 0;
  std::uint32_t green_mask = 0;
  std::uint32_t blue_mask = 0;
  std::uint32_t alpha_mask = 0;
  std::uint32_t cs_type = 0;
  std::array<std::int32_t, 9> endpoints{};  // CIEXYZTRIPLE, fixed point 2.30
  std::uint32_t gamma_red = 0;
  std::uint32_t gamma_green = 0;
  std::uint32_t gamma_blue = 0;
};

// BITMAPV5HEADER: the V4 header plus rendering intent and an ICC profile, which is not applied.
struct BmpV5Header {
  static constexpr std::uint32_t kSize = 124;
  BmpV4Header v4;
  std::uint32_t intent = 0;
  std::uint32_t profile_data = 0;
  std::uint32_t profile_size = 0;
  std::uint32_t reserved = 0;
};

BmpFileHeader ReadFileHeader(ByteReader& in);
BmpCoreHeader ReadCoreHeader(ByteReader& in);
BmpInfoHeader ReadInfoHeader(ByteReader& in);
BmpV4Header ReadV4Header(ByteReader& in);
BmpV5Header ReadV5Header(ByteReader& in);
