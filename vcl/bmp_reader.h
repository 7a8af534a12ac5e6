// The BMP reader: header structs and the parsed layout of a picture. (Provisional: the reader
// fills this in.)
#pragma once

#include <cstdint>

struct BmpImage {
  std::int32_t width = 0;
  std::int32_t height = 0;
  int bits_per_pixel = 0;
};
