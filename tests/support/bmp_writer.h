// A small BMP writer for test fixtures.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vcl/types.h"

// A 24-bit, bottom-up BMP with a 40-byte info header; pixels[y * width + x] are TColors of the
// rows from the top.
std::vector<std::uint8_t> MakeBmp24(int width, int height, const std::vector<TColor>& pixels);
// The same picture filled with one colour.
std::vector<std::uint8_t> MakeSolidBmp24(int width, int height, TColor color);
void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes);
