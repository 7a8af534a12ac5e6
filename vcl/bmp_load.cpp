// Reading a BMP picture's pixel data from its source, after its headers.
#include <algorithm>
#include <cstring>

#include "vcl/bmp_reader.h"
#include "vcl/file_access.h"

std::size_t MemoryPictureSource::Read(std::span<std::uint8_t> into) {
  const std::size_t n = std::min(into.size(), bytes_.size());
  if (n != 0) std::memcpy(into.data(), bytes_.data(), n);
  bytes_ = bytes_.subspan(n);
  return n;
}

FileBytes ReadBmpPixels(BmpImage& image, PictureSource& source) {
  if (image.compression == kBiRle8 || image.compression == kBiRle4)
    return ExpandRunLengths(image, source);
  // Within kMaxDecodedBytes: a stored row never takes more than four bytes a pixel.
  FileBytes rows(image.stride * static_cast<std::size_t>(image.height));
  rows.resize(source.Read(rows));
  return rows;
}
