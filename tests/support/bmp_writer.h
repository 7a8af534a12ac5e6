// A small BMP writer for test fixtures.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "vcl/types.h"

// A 24-bit, bottom-up BMP with a 40-byte info header; pixels[y * width + x] are TColors of the
// rows from the top.
std::vector<std::uint8_t> MakeBmp24(int width, int height, const std::vector<TColor>& pixels);
// The same picture filled with one colour.
std::vector<std::uint8_t> MakeSolidBmp24(int width, int height, TColor color);
void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes);

// Any BMP the reader may meet, well-formed or not. Every field is written as given, so a test
// can break exactly one of them.
struct BmpFixture {
  std::array<char, 2> signature = {'B', 'M'};
  std::uint32_t header_size = 40;  // 12, 40, 108, 124, or anything else to test the refusal
  std::int32_t width = 1;
  std::int32_t height =
      1;  // as stored: negative for top-down (written as 16 bits in a core header)
  std::uint16_t planes = 1;
  std::uint16_t bits_per_pixel = 24;
  std::uint32_t compression = 0;
  // Written after a 40-byte header when `write_masks`; inside the 108- and 124-byte headers.
  std::array<std::uint32_t, 3> masks = {};
  bool write_masks = false;
  std::uint32_t colors_used = 0;  // the header's count
  std::vector<TColor> palette;    // entries actually written (RGBTRIPLE after a core header)
  // Raw pixel values, rows from the top as displayed: colour indices for up to 8 bits, the
  // stored 16- or 32-bit word, or 0x00RRGGBB for 24 bits. Packed and padded by the writer.
  std::vector<std::uint32_t> pixels;
  // Written instead of the packed pixels when set (run-length data, odd layouts).
  std::optional<std::vector<std::uint8_t>> raw_pixel_data;
  // Cuts the file to this many bytes.
  std::optional<std::size_t> truncate_to;
};

std::vector<std::uint8_t> WriteBmp(const BmpFixture& fixture);

// The stored word of a colour under three contiguous masks (red, green, blue), each channel's
// 8 bits reduced to its mask's width.
std::uint32_t PackWithMasks(TColor color, const std::array<std::uint32_t, 3>& masks);
