/*
 * Holds a BMP picture as one of two stores, plain rows or run-length commands, beside the layout
 * that describes it. Both loaders empty the picture, wrap their input as a source and pass it to
 * Load, which fills one store and then the layout. Pixel reads pick their decoder from that
 * layout, so store and layout must change together.
 */
#include "vcl/bitmap.h"

#include <new>
#include <optional>

#include "vcl/bmp/read_layout.h"
#include "vcl/bmp/read_pixels.h"
#include "vcl/bmp/run_lengths.h"
#include "vcl/bmp/sample_pixels.h"
#include "vcl/exception.h"
#include "vcl/files/picture_file.h"

TBitmap::TBitmap() = default;
TBitmap::TBitmap(TBitmap&&) noexcept = default;
TBitmap& TBitmap::operator=(TBitmap&&) noexcept = default;
TBitmap::~TBitmap() = default;

void TBitmap::LoadFromFile(const std::string& file_name) {
  Clear();  // a file that cannot be opened leaves the picture empty too
  PictureFile file(file_name);
  Load(file);
}

void TBitmap::LoadFromMemory(std::span<const std::uint8_t> bytes) {
  Clear();
  MemoryPictureSource source(bytes);
  Load(source);
}

// Relies on the caller having cleared the picture: when no layout comes back, it returns without
// touching a member.
void TBitmap::Load(PictureSource& source) {
  // Whatever the system cannot give the picture is the same refusal as a picture too large.
  try {
    std::optional<BmpImage> image = ReadBmpLayout(source);
    if (!image) return;
    if (image->encoding == BmpEncoding::kRows)
      bytes_ = ReadBmpPixels(*image, source);
    else
      runs_ = ReadRunLengths(*image, source);
    // Set last, so a reader that throws leaves the size at 0 by 0 instead of describing pixels
    // that never arrived.
    image_ = *image;
  } catch (const std::bad_alloc&) {
    Clear();
    throw EOSError::NotEnoughMemory();
  }
}

void TBitmap::Clear() noexcept {
  bytes_.clear();
  runs_ = RunLengthCommands{};
  image_ = BmpImage{};
}

int TBitmap::Width() const { return image_.width; }
int TBitmap::Height() const { return image_.height; }
int TBitmap::BitsPerPixel() const { return image_.bits_per_pixel; }

// Must split encodings as Load does, or reads would go to the store left empty.
bool TBitmap::RunLength() const { return image_.encoding != BmpEncoding::kRows; }

TColor TBitmap::Pixel(int x, int y) const {
  if (RunLength()) return PixelToColor(RunLengthPixel(image_, runs_, x, y));
  return PixelToColor(BmpPixel(image_, bytes_, x, y));
}

void TBitmap::SampleRow(int row, std::span<const std::int32_t> columns, std::span<Pixel32> out,
                        PixelStore store) const {
  if (RunLength()) return RunLengthSampleRow(image_, runs_, row, columns, out, store);
  BmpSampleRow(image_, bytes_, row, columns, out, store);
}

void TBitmap::SampleRun(int row, int first_column, std::span<Pixel32> out, PixelStore store) const {
  // The length travels in out: 4 entries from first_column 10 cover columns 10 to 13.
  if (RunLength()) return RunLengthSampleRun(image_, runs_, row, first_column, out, store);
  BmpSampleRun(image_, bytes_, row, first_column, out, store);
}
