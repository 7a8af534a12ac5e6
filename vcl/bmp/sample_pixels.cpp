// Decoding a BMP picture's pixels straight from its bytes. Sampling a row is the stretch's inner
// loop: one loop per pixel format, chosen once per row, with no test inside the loop; a picture
// drawn at its own width (consecutive columns) gets loops the compiler can vectorise.
#include "vcl/bmp/sample_pixels.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <type_traits>

#if (defined(__GNUC__) || defined(__clang__)) && (defined(__x86_64__) || defined(__i386__))
#include <tmmintrin.h>
#define QUENLA_HAVE_SSSE3_PATH 1
#endif

namespace {

constexpr Pixel32 kMissingPixel = 0;  // black, for pixels the data stops short of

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
  const std::size_t start = stored * image.stride;
  if (start >= bytes.size()) return {nullptr, 0};
  return {bytes.data() + start, bytes.size() - start};
}

// Which source column output pixel k takes: a column map, or consecutive columns from `first`.
// From(k) is the same, starting at output pixel k.
struct MappedColumns {
  const std::int32_t* columns;
  std::int32_t operator[](std::size_t k) const { return columns[k]; }
  MappedColumns From(std::size_t k) const { return {columns + k}; }
};
struct ConsecutiveColumns {
  std::int32_t first;
  std::int32_t operator[](std::size_t k) const { return first + static_cast<std::int32_t>(k); }
  ConsecutiveColumns From(std::size_t k) const { return {(*this)[k]}; }
};

// The specialised loops. `row` holds every pixel the columns name.
template <typename Columns>
void SampleIndexed1(const BmpImage& image, const std::uint8_t* row, Columns columns,
                    std::size_t count, Pixel32* out) {
  for (std::size_t k = 0; k < count; ++k) {
    const std::int32_t x = columns[k];
    out[k] = image.palette[(row[x >> 3] >> (7 - (x & 7))) & 1];
  }
}

template <typename Columns>
void SampleIndexed4(const BmpImage& image, const std::uint8_t* row, Columns columns,
                    std::size_t count, Pixel32* out) {
  for (std::size_t k = 0; k < count; ++k) {
    const std::int32_t x = columns[k];
    out[k] = image.palette[(row[x >> 1] >> ((~x & 1) << 2)) & 0xF];
  }
}

template <typename Columns>
void SampleIndexed8(const BmpImage& image, const std::uint8_t* row, Columns columns,
                    std::size_t count, Pixel32* out) {
  for (std::size_t k = 0; k < count; ++k) out[k] = image.palette[row[columns[k]]];
}

template <typename Columns>
void SampleMasked16(const BmpImage& image, const std::uint8_t* row, Columns columns,
                    std::size_t count, Pixel32* out) {
  for (std::size_t k = 0; k < count; ++k)
    out[k] = FromMasks(image, Load16(row + 2 * static_cast<std::size_t>(columns[k])));
}

template <typename Columns>
void SampleMasked32(const BmpImage& image, const std::uint8_t* row, Columns columns,
                    std::size_t count, Pixel32* out) {
  for (std::size_t k = 0; k < count; ++k)
    out[k] = FromMasks(image, Load32(row + 4 * static_cast<std::size_t>(columns[k])));
}

template <typename Columns>
void SampleBgrx32(const std::uint8_t* row, Columns columns, std::size_t count, Pixel32* out) {
  for (std::size_t k = 0; k < count; ++k)
    out[k] = Load32(row + 4 * static_cast<std::size_t>(columns[k])) & kRgbMask;
}

// Three byte loads per pixel: safe up to the row's last byte.
template <typename Columns>
void SampleBgr24Narrow(const std::uint8_t* row, Columns columns, std::size_t count, Pixel32* out) {
  for (std::size_t k = 0; k < count; ++k)
    out[k] = Bgr(row + 3 * static_cast<std::size_t>(columns[k]));
}

// One four-byte load per pixel, the fourth byte dropped: needs one byte to spare after the
// row's last pixel.
void SampleBgr24Wide(const std::uint8_t* row, MappedColumns columns, std::size_t count,
                     Pixel32* out) {
  for (std::size_t k = 0; k < count; ++k)
    out[k] = Load32(row + 3 * static_cast<std::size_t>(columns[k])) & kRgbMask;
}

#ifdef QUENLA_HAVE_SSSE3_PATH
constexpr std::uintptr_t kStreamAlignment = 16;

// Four pixels per step: one 16-byte load, one byte shuffle into B, G, R, 0 dwords. The load takes
// four bytes past the fourth pixel, hence `available` (bytes readable from `p`). Streaming stores
// need 16-byte aligned output: the pixels before the first boundary are written one by one.
template <PixelStore kStore>
__attribute__((target("ssse3"))) void ConvertBgr24Ssse3(const std::uint8_t* p, std::size_t count,
                                                        std::size_t available, Pixel32* out) {
  constexpr std::size_t kPixelsPerStep = 4;
  constexpr std::size_t kLoadBytes = 16;
  constexpr std::size_t kStepBytes = 3 * kPixelsPerStep;
  if constexpr (kStore == PixelStore::kStreaming) {
    std::size_t lead = 0;
    while (lead < count && reinterpret_cast<std::uintptr_t>(out + lead) % kStreamAlignment != 0)
      ++lead;
    SampleBgr24Narrow(p, ConsecutiveColumns{0}, lead, out);
    p += 3 * lead;
    available -= 3 * lead;
    out += lead;
    count -= lead;
  }
  const std::size_t loads = available < kLoadBytes ? 0 : (available - kLoadBytes) / kStepBytes + 1;
  const std::size_t steps = std::min(count / kPixelsPerStep, loads);
  const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
  // Two steps per turn halve the loop's own overhead, which is most of its cost. (Plain code,
  // not helpers: a lambda would not inherit this function's instruction set.)
  std::size_t step = 0;
  for (; step + 2 <= steps; step += 2) {
    const std::uint8_t* from = p + kStepBytes * step;
    const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + kStepBytes));
    auto* to = reinterpret_cast<__m128i*>(out + kPixelsPerStep * step);
    if constexpr (kStore == PixelStore::kStreaming) {
      _mm_stream_si128(to, _mm_shuffle_epi8(first, spread));
      _mm_stream_si128(to + 1, _mm_shuffle_epi8(second, spread));
    } else {
      _mm_storeu_si128(to, _mm_shuffle_epi8(first, spread));
      _mm_storeu_si128(to + 1, _mm_shuffle_epi8(second, spread));
    }
  }
  if (step < steps) {
    const __m128i last = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + kStepBytes * step));
    auto* to = reinterpret_cast<__m128i*>(out + kPixelsPerStep * step);
    if constexpr (kStore == PixelStore::kStreaming)
      _mm_stream_si128(to, _mm_shuffle_epi8(last, spread));
    else
      _mm_storeu_si128(to, _mm_shuffle_epi8(last, spread));
  }
  const std::size_t done = steps * kPixelsPerStep;
  SampleBgr24Narrow(p + 3 * done, ConsecutiveColumns{0}, count - done, out + done);
}

bool CpuHasSsse3() {
  static const bool has = __builtin_cpu_supports("ssse3");
  return has;
}
#endif

void SampleBgr24(const BmpImage& image, const StoredRow& row, MappedColumns columns,
                 std::size_t count, Pixel32* out) {
  if (row.available > image.row_bytes) return SampleBgr24Wide(row.bytes, columns, count, out);
  SampleBgr24Narrow(row.bytes, columns, count, out);
}

void SampleBgr24(const BmpImage&, const StoredRow& row, ConsecutiveColumns columns,
                 std::size_t count, Pixel32* out) {
  const std::size_t first = 3 * static_cast<std::size_t>(columns.first);
#ifdef QUENLA_HAVE_SSSE3_PATH
  if (CpuHasSsse3())
    return ConvertBgr24Ssse3<PixelStore::kCached>(row.bytes + first, count, row.available - first,
                                                  out);
#endif
  SampleBgr24Narrow(row.bytes + first, ConsecutiveColumns{0}, count, out);
}

// A row the data stops inside of: each pixel is checked on its own.
template <typename Columns>
void SamplePartial(const BmpImage& image, StoredRow row, Columns columns, std::size_t count,
                   Pixel32* out) {
  for (std::size_t k = 0; k < count; ++k) {
    const PixelSpan span = SpanOf(image, columns[k]);
    out[k] = span.offset + span.size <= row.available ? Decode(image, row.bytes, columns[k])
                                                      : kMissingPixel;
  }
}

template <typename Columns>
void Sample(const BmpImage& image, std::span<const std::uint8_t> bytes, int row, Columns columns,
            std::size_t count, Pixel32* out);

// 1 KiB of pixels: a chunk stays in the first-level cache between its decoding and its store.
constexpr std::size_t kChunkPixels = 256;

// A complete row of consecutive 24-bit pixels is converted with streaming stores in one pass;
// any other row is decoded a chunk at a time into a buffer that stays in cache, then streamed.
template <typename Columns>
void SampleStreaming(const BmpImage& image, std::span<const std::uint8_t> bytes, int row,
                     Columns columns, std::size_t count, Pixel32* out) {
#ifdef QUENLA_HAVE_SSSE3_PATH
  if constexpr (std::is_same_v<Columns, ConsecutiveColumns>) {
    const StoredRow stored = RowAt(image, bytes, row);
    if (image.format == BmpPixelFormat::kBgr24 && stored.available >= image.row_bytes &&
        CpuHasSsse3()) {
      const std::size_t first = 3 * static_cast<std::size_t>(columns.first);
      return ConvertBgr24Ssse3<PixelStore::kStreaming>(stored.bytes + first, count,
                                                       stored.available - first, out);
    }
  }
#endif
  std::array<Pixel32, kChunkPixels> chunk;
  for (std::size_t done = 0; done < count; done += kChunkPixels) {
    const std::size_t size = std::min(kChunkPixels, count - done);
    Sample(image, bytes, row, columns.From(done), size, chunk.data());
    StorePixels(std::span<const Pixel32>(chunk.data(), size), out + done, PixelStore::kStreaming);
  }
}

template <typename Columns>
void Sample(const BmpImage& image, std::span<const std::uint8_t> bytes, int row, Columns columns,
            std::size_t count, Pixel32* out) {
  const StoredRow stored = RowAt(image, bytes, row);
  if (stored.available < image.row_bytes) return SamplePartial(image, stored, columns, count, out);
  switch (image.format) {
    case BmpPixelFormat::kIndexed1:
      return SampleIndexed1(image, stored.bytes, columns, count, out);
    case BmpPixelFormat::kIndexed4:
      return SampleIndexed4(image, stored.bytes, columns, count, out);
    case BmpPixelFormat::kIndexed8:
      return SampleIndexed8(image, stored.bytes, columns, count, out);
    case BmpPixelFormat::kMasked16:
      return SampleMasked16(image, stored.bytes, columns, count, out);
    case BmpPixelFormat::kBgr24:
      return SampleBgr24(image, stored, columns, count, out);
    case BmpPixelFormat::kBgrx32:
      return SampleBgrx32(stored.bytes, columns, count, out);
    case BmpPixelFormat::kMasked32:
      return SampleMasked32(image, stored.bytes, columns, count, out);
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
                  std::span<const std::int32_t> columns, std::span<Pixel32> out, PixelStore store) {
  const MappedColumns mapped{columns.data()};
  if (store == PixelStore::kStreaming)
    return SampleStreaming(image, bytes, row, mapped, columns.size(), out.data());
  Sample(image, bytes, row, mapped, columns.size(), out.data());
}

void BmpSampleRun(const BmpImage& image, std::span<const std::uint8_t> bytes, int row,
                  std::int32_t first_column, std::span<Pixel32> out, PixelStore store) {
  const ConsecutiveColumns consecutive{first_column};
  if (store == PixelStore::kStreaming)
    return SampleStreaming(image, bytes, row, consecutive, out.size(), out.data());
  Sample(image, bytes, row, consecutive, out.size(), out.data());
}
