#include "vcl/bitmap.h"

#include <utility>

#include "vcl/file_access.h"

TBitmap::TBitmap() = default;
TBitmap::TBitmap(TBitmap&&) noexcept = default;
TBitmap& TBitmap::operator=(TBitmap&&) noexcept = default;
TBitmap::~TBitmap() = default;

void TBitmap::LoadFromFile(const std::string& file_name) {
  Clear();  // a file that cannot be opened leaves the picture empty too
  Load(ReadPictureFile(file_name));
}

void TBitmap::LoadFromMemory(std::span<const std::uint8_t> bytes) {
  Clear();
  if (bytes.empty()) return;
  // Checked before the copy, so that a refused picture costs nothing.
  BmpImage image = ReadBmpLayout(bytes);
  Adopt(image, FileBytes(bytes.begin(), bytes.end()));
}

void TBitmap::Load(FileBytes bytes) {
  Clear();
  if (bytes.empty()) return;
  BmpImage image = ReadBmpLayout(bytes);
  Adopt(image, std::move(bytes));
}

void TBitmap::Adopt(BmpImage& image, FileBytes bytes) {
  if (image.compression == kBiRle8 || image.compression == kBiRle4)
    bytes = ExpandRunLengths(image, bytes);
  bytes_ = std::move(bytes);
  image_ = image;
}

void TBitmap::Clear() noexcept {
  bytes_.clear();
  image_ = BmpImage{};
}

int TBitmap::Width() const { return image_.width; }
int TBitmap::Height() const { return image_.height; }
int TBitmap::BitsPerPixel() const { return image_.bits_per_pixel; }

TColor TBitmap::Pixel(int x, int y) const { return PixelToColor(BmpPixel(image_, bytes_, x, y)); }

void TBitmap::SampleRow(int row, std::span<const std::int32_t> columns, std::span<Pixel32> out,
                        PixelStore store) const {
  BmpSampleRow(image_, bytes_, row, columns, out, store);
}

void TBitmap::SampleRun(int row, int first_column, std::span<Pixel32> out, PixelStore store) const {
  BmpSampleRun(image_, bytes_, row, first_column, out, store);
}
