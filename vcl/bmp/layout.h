// A BMP picture's layout, as the reader found it in the file's headers: what TBitmap decodes its
// pixels from. The file format itself is the reader's own (vcl/bmp/file_headers.h).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "vcl/types.h"

// How the pixel data after the headers is stored: rows as they are, or run-length commands,
// sampled from the commands themselves (vcl/bmp/run_lengths.h).
enum class BmpEncoding { kRows, kRunLength8, kRunLength4 };

// How a row's bytes turn into pixels (for run-length pictures, what their indices are).
enum class BmpPixelFormat {
  kIndexed1,
  kIndexed4,
  kIndexed8,
  kMasked16,
  kBgr24,
  kBgrx32,
  kMasked32
};

// One colour channel of a bit-field picture: the field is (value >> shift) & mask, at most 8 bits
// wide (wider fields keep their top 8 bits), and `scale` maps it onto 0..255.
struct BmpChannel {
  std::uint32_t shift = 0;
  std::uint32_t mask = 0;
  std::array<std::uint8_t, 256> scale{};
};

// The largest picture accepted, counted as the 32-bit image the window system would make of it.
// 256 MiB is far beyond any picture this program shows (500 by 300 is 600 KB) and leaves room
// inside the 2 GiB a 32-bit process has; a header claiming more is refused before anything is
// allocated, as the window system refuses a bitmap it has no memory for.
inline constexpr std::uint64_t kMaxDecodedBytes = std::uint64_t{256} << 20;
inline constexpr std::size_t kMaxColorTableEntries = 256;

struct BmpImage {
  std::int32_t width = 0;
  std::int32_t height = 0;  // always positive; see top_down
  int bits_per_pixel = 0;   // as stored in the file
  BmpEncoding encoding = BmpEncoding::kRows;
  bool top_down = false;
  BmpPixelFormat format = BmpPixelFormat::kBgr24;
  std::size_t stride = 0;                                // bytes per stored row, padding included
  std::size_t row_bytes = 0;                             // bytes per stored row that hold pixels
  std::array<Pixel32, kMaxColorTableEntries> palette{};  // entries beyond the table are black
  std::array<BmpChannel, 3> channels{};                  // red, green, blue
};
