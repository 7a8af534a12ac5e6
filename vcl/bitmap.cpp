// Provisional reader: 24-bit, 40-byte header, uncompressed only. The full reader replaces it.
#include "vcl/bitmap.h"

#include <cstring>

#include "vcl/exception.h"
#include "vcl/file_access.h"

namespace {
std::uint32_t Read32(const std::uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t{p[3]} << 24);
}
}  // namespace

TBitmap::TBitmap() = default;
TBitmap::TBitmap(TBitmap&&) noexcept = default;
TBitmap& TBitmap::operator=(TBitmap&&) noexcept = default;
TBitmap::~TBitmap() = default;

void TBitmap::LoadFromFile(const std::string& file_name) {
  auto bytes = ReadPictureFile(file_name);
  LoadFromMemory(bytes);
}

void TBitmap::LoadFromMemory(std::span<const std::uint8_t> bytes) {
  image_ = {};
  bytes_.clear();
  if (bytes.empty()) return;
  if (bytes.size() < 54) throw EReadError();
  if (bytes[0] != 'B' || bytes[1] != 'M') throw EInvalidGraphic();
  bytes_.assign(bytes.begin(), bytes.end());
  image_.width = static_cast<std::int32_t>(Read32(&bytes_[18]));
  image_.height = static_cast<std::int32_t>(Read32(&bytes_[22]));
  image_.bits_per_pixel = 24;
}

int TBitmap::Width() const { return image_.width; }
int TBitmap::Height() const { return image_.height; }
int TBitmap::BitsPerPixel() const { return image_.bits_per_pixel; }

TColor TBitmap::Pixel(int x, int y) const {
  const std::size_t stride = (static_cast<std::size_t>(image_.width) * 3 + 3) & ~std::size_t{3};
  const std::uint8_t* p = &bytes_[54 + (image_.height - 1 - y) * stride + x * 3];
  return RGB(p[2], p[1], p[0]);
}

void TBitmap::SampleRow(int row, std::span<const std::int32_t> columns,
                        std::span<Pixel32> out) const {
  for (std::size_t k = 0; k < columns.size(); ++k) out[k] = ColorToPixel(Pixel(columns[k], row));
}
