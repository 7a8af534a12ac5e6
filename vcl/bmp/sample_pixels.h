// Decoding a BMP picture's pixels straight from its bytes, as the stretch draws them.
#pragma once

#include <cstdint>
#include <span>

#include "vcl/bmp/layout.h"
#include "vcl/pixel_store.h"
#include "vcl/types.h"

// Decoding pixels from `bytes`, laid out as `image` says. `row` counts from the top. The sampled
// pixels are written into `out` the way `store` says.
Pixel32 BmpPixel(const BmpImage& image, std::span<const std::uint8_t> bytes, int x, int row);
void BmpSampleRow(const BmpImage& image, std::span<const std::uint8_t> bytes, int row,
                  std::span<const std::int32_t> columns, std::span<Pixel32> out,
                  PixelStore store = PixelStore::kCached);
void BmpSampleRun(const BmpImage& image, std::span<const std::uint8_t> bytes, int row,
                  std::int32_t first_column, std::span<Pixel32> out,
                  PixelStore store = PixelStore::kCached);
