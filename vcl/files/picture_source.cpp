/*
 * Serves bytes from memory, shortening the view with each read.
 */
#include "vcl/files/picture_source.h"

#include <algorithm>
#include <cstring>

std::size_t MemoryPictureSource::Read(std::span<std::uint8_t> into) {
  const std::size_t n = std::min(into.size(), bytes_.size());
  // Empty spans may hold null, which memcpy must not get.
  if (n != 0) std::memcpy(into.data(), bytes_.data(), n);
  bytes_ = bytes_.subspan(n);
  return n;
}
