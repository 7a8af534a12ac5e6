// The BMP reader: the headers as stored, a bounds-checked little-endian reader over them, and the
// parsed layout of a picture that TBitmap decodes its pixels from.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "vcl/file_access.h"
#include "vcl/file_bytes.h"
#include "vcl/pixel_store.h"
#include "vcl/types.h"

// A little-endian reader over a byte range. Every read is checked: reading past the end raises
// EReadError, the failure of a file that ends before the part of it the reader needs.
class ByteReader {
 public:
  explicit ByteReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  std::size_t Position() const { return position_; }
  std::size_t Remaining() const { return bytes_.size() - position_; }

  std::uint8_t U8();
  std::uint16_t U16();
  std::uint32_t U32();
  std::int32_t I32() { return static_cast<std::int32_t>(U32()); }
  void Skip(std::size_t count);

 private:
  void Require(std::size_t count) const;

  std::span<const std::uint8_t> bytes_;
  std::size_t position_ = 0;
};

// BITMAPFILEHEADER. Only the signature is consulted: the size and offset fields are often wrong
// in files written by hand-made tools, and the pixels always follow the colour table.
struct BmpFileHeader {
  static constexpr std::size_t kSize = 14;
  std::uint16_t type = 0;
  std::uint32_t size = 0;
  std::uint16_t reserved1 = 0;
  std::uint16_t reserved2 = 0;
  std::uint32_t off_bits = 0;
};

// BITMAPCOREHEADER: unsigned 16-bit sizes, always bottom-up, RGBTRIPLE colour table.
struct BmpCoreHeader {
  static constexpr std::uint32_t kSize = 12;
  std::uint32_t size = 0;
  std::uint16_t width = 0;
  std::uint16_t height = 0;
  std::uint16_t planes = 0;
  std::uint16_t bit_count = 0;
};

// BITMAPINFOHEADER: a negative height means the rows are stored top-down.
struct BmpInfoHeader {
  static constexpr std::uint32_t kSize = 40;
  std::uint32_t size = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::uint16_t planes = 0;
  std::uint16_t bit_count = 0;
  std::uint32_t compression = 0;
  std::uint32_t size_image = 0;
  std::int32_t x_pels_per_meter = 0;
  std::int32_t y_pels_per_meter = 0;
  std::uint32_t clr_used = 0;
  std::uint32_t clr_important = 0;
};

// BITMAPV4HEADER: the info header plus colour masks (used with BI_BITFIELDS) and colour space.
struct BmpV4Header {
  static constexpr std::uint32_t kSize = 108;
  BmpInfoHeader info;
  std::uint32_t red_mask = 0;
  std::uint32_t green_mask = 0;
  std::uint32_t blue_mask = 0;
  std::uint32_t alpha_mask = 0;
  std::uint32_t cs_type = 0;
  std::array<std::int32_t, 9> endpoints{};  // CIEXYZTRIPLE, fixed point 2.30
  std::uint32_t gamma_red = 0;
  std::uint32_t gamma_green = 0;
  std::uint32_t gamma_blue = 0;
};

// BITMAPV5HEADER: the V4 header plus rendering intent and an ICC profile, which is not applied.
struct BmpV5Header {
  static constexpr std::uint32_t kSize = 124;
  BmpV4Header v4;
  std::uint32_t intent = 0;
  std::uint32_t profile_data = 0;
  std::uint32_t profile_size = 0;
  std::uint32_t reserved = 0;
};

BmpFileHeader ReadFileHeader(ByteReader& in);
BmpCoreHeader ReadCoreHeader(ByteReader& in);
BmpInfoHeader ReadInfoHeader(ByteReader& in);
BmpV4Header ReadV4Header(ByteReader& in);
BmpV5Header ReadV5Header(ByteReader& in);

// biCompression values.
inline constexpr std::uint32_t kBiRgb = 0;
inline constexpr std::uint32_t kBiRle8 = 1;
inline constexpr std::uint32_t kBiRle4 = 2;
inline constexpr std::uint32_t kBiBitfields = 3;

// How a row's bytes turn into pixels. Run-length pictures are expanded to kIndexed8 on load.
enum class BmpPixelFormat {
  kIndexed1,
  kIndexed4,
  kIndexed8,
  kMasked16,
  kBgr24,
  kBgrx32,
  kMasked32
};

// One colour channel of a bit-field picture: the field is (value >> shift) & mask, at most 8 bits
// wide (wider fields keep their top 8 bits), and `scale` maps it onto 0..255.
struct BmpChannel {
  std::uint32_t shift = 0;
  std::uint32_t mask = 0;
  std::array<std::uint8_t, 256> scale{};
};

// The largest picture accepted, counted as the 32-bit image the window system would make of it.
// 256 MiB is far beyond any picture this program shows (500 by 300 is 600 KB) and leaves room
// inside the 2 GiB a 32-bit process has; a header claiming more is refused before anything is
// allocated, as the window system refuses a bitmap it has no memory for.
inline constexpr std::uint64_t kMaxDecodedBytes = std::uint64_t{256} << 20;
inline constexpr std::size_t kMaxColorTableEntries = 256;
// The most bytes the headers, masks and colour table of an accepted picture take: the file
// header, the largest header, three masks and a full table of four-byte entries.
inline constexpr std::size_t kMaxBmpHeaderBytes = BmpFileHeader::kSize + BmpV5Header::kSize +
                                                  3 * sizeof(std::uint32_t) +
                                                  4 * kMaxColorTableEntries;

struct BmpImage {
  std::int32_t width = 0;
  std::int32_t height = 0;  // always positive; see top_down
  int bits_per_pixel = 0;   // as stored in the file
  std::uint32_t compression = kBiRgb;
  bool top_down = false;
  BmpPixelFormat format = BmpPixelFormat::kBgr24;
  std::size_t pixel_offset = 0;  // where the pixel rows begin in the picture's bytes
  std::size_t stride = 0;        // bytes per stored row, padding included
  std::size_t row_bytes = 0;     // bytes per stored row that hold pixels
  std::array<Pixel32, kMaxColorTableEntries> palette{};  // entries beyond the table are black
  std::array<BmpChannel, 3> channels{};                  // red, green, blue
};

// Reads the headers, masks and colour table of a BMP picture from `source`, one part after the
// other and not a byte past them, checks them and returns the picture's layout; the pixel data
// are the source's next bytes (pixel_offset 0). A source that holds no byte at all gives no
// layout: an empty picture. Raises EReadError when the source ends before the colour table has
// been read, EInvalidGraphic for a form that is not accepted, EOSError (not enough memory) for a
// picture beyond kMaxDecodedBytes; nothing is allocated before these checks.
std::optional<BmpImage> ReadBmpLayout(PictureSource& source);

// Reads the pixel data that `image` describes from `source`, and no more: stride by height bytes
// of rows, or fewer when the source ends first (the rows it stops in show black from there).
// Run-length data is expanded on the way (ExpandRunLengths). At most kMaxDecodedBytes are held.
FileBytes ReadBmpPixels(BmpImage& image, PictureSource& source);

// The run-length data read, at most, for one picture: a stream of commands that never ends the
// picture is cut there.
inline constexpr std::uint64_t kMaxRunLengthDataBytes = kMaxDecodedBytes;

// Reads the run-length pixel data of a BI_RLE8 or BI_RLE4 picture from `source`, in chunks, until
// the picture is complete, its end-of-picture command, the end of the source or
// kMaxRunLengthDataBytes; expands it into one byte per pixel, rows bottom-up, and rewrites `image`
// to describe that buffer (kIndexed8, offset 0). Pixels the data never writes (skipped by a delta
// or an early end of line, or past the end of the data) keep colour table entry 0; runs past a
// row's end are clipped.
FileBytes ExpandRunLengths(BmpImage& image, PictureSource& source);

// Decoding pixels from `bytes`, laid out as `image` says. `row` counts from the top. The sampled
// pixels are written into `out` the way `store` says.
Pixel32 BmpPixel(const BmpImage& image, std::span<const std::uint8_t> bytes, int x, int row);
void BmpSampleRow(const BmpImage& image, std::span<const std::uint8_t> bytes, int row,
                  std::span<const std::int32_t> columns, std::span<Pixel32> out,
                  PixelStore store = PixelStore::kCached);
void BmpSampleRun(const BmpImage& image, std::span<const std::uint8_t> bytes, int row,
                  std::int32_t first_column, std::span<Pixel32> out,
                  PixelStore store = PixelStore::kCached);
