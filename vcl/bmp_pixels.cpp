// Decoding a BMP picture's pixels straight from its bytes. SampleRow is the stretch's inner loop:
// one loop per pixel format, chosen once per row, with no test inside the loop.
#include <bit>
#include <cstring>

#include "vcl/bmp_reader.h"

namespace {

constexpr Pixel32 kMissingPixel = 0;  // black, for pixels the data stops short of
constexpr Pixel32 kRgbBits = 0x00FFFFFF;

std::uint32_t Load16(const std::uint8_t* p) { return p[0] | (std::uint32_t{p[1]} << 8); }

std::uint32_t Load32(const std::uint8_t* p) {
  if constexpr (std::endian::native == std::endian::little) {
    std::uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
  } else {
    return p[0] | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) |
           (std::uint32_t{p[3]} << 24);
  }
}

// B, G, R bytes are the low three bytes of a Pixel32, 0x00RRGGBB.
Pixel32 Bgr(const std::uint8_t* p) { return p[0] | (Pixel32{p[1]} << 8) | (Pixel32{p[2]} << 16); }

Pixel32 FromMasks(const BmpImage& image, std::uint32_t v) {
  const auto& [r, g, b] = image.channels;
  return (Pixel32{r.scale[(v >> r.shift) & r.mask]} << 16) |
         (Pixel32{g.scale[(v >> g.shift) & g.mask]} << 8) | b.scale[(v >> b.shift) & b.mask];
}

// The first byte of pixel x and how many bytes it needs in its row.
struct PixelSpan {
  std::size_t offset;
  std::size_t size;
};

PixelSpan SpanOf(const BmpImage& image, int x) {
  const std::size_t bits = static_cast<std::size_t>(x) * image.bits_per_pixel;
  const std::size_t size = image.bits_per_pixel < 8 ? 1 : image.bits_per_pixel / 8;
  return {bits / 8, size};
}

// Pixel x of a row whose bytes hold it.
Pixel32 Decode(const BmpImage& image, const std::uint8_t* row, int x) {
  switch (image.format) {
    case BmpPixelFormat::kIndexed1:
      return image.palette[(row[x >> 3] >> (7 - (x & 7))) & 1];
    case BmpPixelFormat::kIndexed4:
      return image.palette[(row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF];
    case BmpPixelFormat::kIndexed8:
      return image.palette[row[x]];
    case BmpPixelFormat::kMasked16:
      return FromMasks(image, Load16(row + 2 * static_cast<std::size_t>(x)));
    case BmpPixelFormat::kBgr24:
      return Bgr(row + 3 * static_cast<std::size_t>(x));
    case BmpPixelFormat::kBgrx32:
      return Bgr(row + 4 * static_cast<std::size_t>(x));
    case BmpPixelFormat::kMasked32:
      return FromMasks(image, Load32(row + 4 * static_cast<std::size_t>(x)));
  }
  return kMissingPixel;
}

// Where a row (counted from the top) starts, and how many of its bytes the data holds.
struct StoredRow {
  const std::uint8_t* bytes;
  std::size_t available;
};

StoredRow RowAt(const BmpImage& image, std::span<const std::uint8_t> bytes, int row) {
  const std::size_t stored =
      static_cast<std::size_t>(image.top_down ? row : image.height - 1 - row);
  const std::size_t start = image.pixel_offset + stored * image.stride;
  if (start >= bytes.size()) return {nullptr, 0};
  return {bytes.data() + start, bytes.size() - start};
}

// The specialised loops. `row` holds every pixel the columns name.
void SampleIndexed1(const BmpImage& image, const std::uint8_t* row,
                    std::span<const std::int32_t> columns, Pixel32* out) {
  for (std::size_t k = 0; k < columns.size(); ++k) {
    const std::int32_t x = columns[k];
    out[k] = image.palette[(row[x >> 3] >> (7 - (x & 7))) & 1];
  }
}

void SampleIndexed4(const BmpImage& image, const std::uint8_t* row,
                    std::span<const std::int32_t> columns, Pixel32* out) {
  for (std::size_t k = 0; k < columns.size(); ++k) {
    const std::int32_t x = columns[k];
    out[k] = image.palette[(row[x >> 1] >> ((~x & 1) << 2)) & 0xF];
  }
}

void SampleIndexed8(const BmpImage& image, const std::uint8_t* row,
                    std::span<const std::int32_t> columns, Pixel32* out) {
  for (std::size_t k = 0; k < columns.size(); ++k) out[k] = image.palette[row[columns[k]]];
}

void SampleMasked16(const BmpImage& image, const std::uint8_t* row,
                    std::span<const std::int32_t> columns, Pixel32* out) {
  for (std::size_t k = 0; k < columns.size(); ++k)
    out[k] = FromMasks(image, Load16(row + 2 * static_cast<std::size_t>(columns[k])));
}

// Reads four bytes per pixel and drops the fourth: the caller guarantees one byte to spare after
// the row's last pixel.
void SampleBgr24Wide(const std::uint8_t* row, std::span<const std::int32_t> columns, Pixel32* out) {
  for (std::size_t k = 0; k < columns.size(); ++k)
    out[k] = Load32(row + 3 * static_cast<std::size_t>(columns[k])) & kRgbBits;
}

void SampleBgr24(const std::uint8_t* row, std::span<const std::int32_t> columns, Pixel32* out) {
  for (std::size_t k = 0; k < columns.size(); ++k)
    out[k] = Bgr(row + 3 * static_cast<std::size_t>(columns[k]));
}

void SampleBgrx32(const std::uint8_t* row, std::span<const std::int32_t> columns, Pixel32* out) {
  for (std::size_t k = 0; k < columns.size(); ++k)
    out[k] = Load32(row + 4 * static_cast<std::size_t>(columns[k])) & kRgbBits;
}

void SampleMasked32(const BmpImage& image, const std::uint8_t* row,
                    std::span<const std::int32_t> columns, Pixel32* out) {
  for (std::size_t k = 0; k < columns.size(); ++k)
    out[k] = FromMasks(image, Load32(row + 4 * static_cast<std::size_t>(columns[k])));
}

// A row the data stops inside of: each pixel is checked on its own.
void SamplePartial(const BmpImage& image, StoredRow row, std::span<const std::int32_t> columns,
                   Pixel32* out) {
  for (std::size_t k = 0; k < columns.size(); ++k) {
    const PixelSpan span = SpanOf(image, columns[k]);
    out[k] = span.offset + span.size <= row.available ? Decode(image, row.bytes, columns[k])
                                                      : kMissingPixel;
  }
}

}  // namespace

Pixel32 BmpPixel(const BmpImage& image, std::span<const std::uint8_t> bytes, int x, int row) {
  const StoredRow stored = RowAt(image, bytes, row);
  const PixelSpan span = SpanOf(image, x);
  if (span.offset + span.size > stored.available) return kMissingPixel;
  return Decode(image, stored.bytes, x);
}

void BmpSampleRow(const BmpImage& image, std::span<const std::uint8_t> bytes, int row,
                  std::span<const std::int32_t> columns, std::span<Pixel32> out_span) {
  Pixel32* out = out_span.data();
  const StoredRow stored = RowAt(image, bytes, row);
  if (stored.available < image.row_bytes) {
    SamplePartial(image, stored, columns, out);
    return;
  }
  switch (image.format) {
    case BmpPixelFormat::kIndexed1:
      return SampleIndexed1(image, stored.bytes, columns, out);
    case BmpPixelFormat::kIndexed4:
      return SampleIndexed4(image, stored.bytes, columns, out);
    case BmpPixelFormat::kIndexed8:
      return SampleIndexed8(image, stored.bytes, columns, out);
    case BmpPixelFormat::kMasked16:
      return SampleMasked16(image, stored.bytes, columns, out);
    case BmpPixelFormat::kBgr24:
      if (stored.available > image.row_bytes) return SampleBgr24Wide(stored.bytes, columns, out);
      return SampleBgr24(stored.bytes, columns, out);
    case BmpPixelFormat::kBgrx32:
      return SampleBgrx32(stored.bytes, columns, out);
    case BmpPixelFormat::kMasked32:
      return SampleMasked32(image, stored.bytes, columns, out);
  }
}
