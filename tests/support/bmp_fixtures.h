// The pictures the reader's tests start from (tests/unit/core/bmp/ and bitmap_test.cpp): the
// headers' sizes as the cases name them, colour tables, and the fixtures several files share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tests/support/bmp_writer.h"
#include "vcl/bitmap.h"
#include "vcl/bmp/file_headers.h"

inline constexpr std::size_t kFile = BmpFileHeader::kSize;
inline constexpr std::uint32_t kCore = BmpCoreHeader::kSize;
inline constexpr std::uint32_t kInfo = BmpInfoHeader::kSize;
inline constexpr std::uint32_t kV4 = BmpV4Header::kSize;
inline constexpr std::uint32_t kV5 = BmpV5Header::kSize;

// A palette whose entries all differ, none of them black.
std::vector<TColor> DistinctPalette(int entries);

// Entry i is (i, 255 - i, 7); entry 0 is not black, so unwritten pixels show as entry 0.
std::vector<TColor> RampPalette(int entries);

// A valid 8-bit, 2 by 2 picture with a 4-entry table, as the refusals' cases start from.
BmpFixture ValidIndexed();

// A run-length picture (RLE8 at 8 bits, RLE4 at 4) of the given run-length data, over a ramp
// palette.
BmpFixture RunLengthFixture(std::uint16_t bits, int width, int height,
                            std::vector<std::uint8_t> data);

// The picture `bytes` hold, loaded from memory.
TBitmap Loaded(const std::vector<std::uint8_t>& bytes);
