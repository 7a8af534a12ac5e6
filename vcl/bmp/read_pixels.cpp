#include "vcl/bmp/read_pixels.h"

#include <algorithm>
#include <cstring>

namespace {

// Rows read before the rest of a large picture's buffer is made: the bundled pictures' 450 KB
// many times over.
constexpr std::size_t kFirstRowsBytes = std::size_t{4} << 20;

}  // namespace

FileBytes ReadBmpPixels(const BmpImage& image, PictureSource& source) {
  // Within kMaxDecodedBytes: a stored row never takes more than four bytes a pixel.
  const std::size_t needed = image.stride * static_cast<std::size_t>(image.height);
  // A large picture's rows are read in two parts, so that a short file claiming a large picture
  // costs no more than the first part; the whole buffer is made only once the file has filled it.
  FileBytes rows(std::min(needed, kFirstRowsBytes));
  std::size_t got = source.Read(rows);
  if (got == rows.size() && needed > rows.size()) {
    FileBytes all(needed);
    std::memcpy(all.data(), rows.data(), got);
    rows = std::move(all);
    got += source.Read(std::span(rows).subspan(got));
  }
  rows.resize(got);
  return rows;
}
