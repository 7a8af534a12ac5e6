// Reading and checking a BMP file's headers, masks and colour table.
#include "vcl/bmp/read_layout.h"

#include <array>
#include <bit>
#include <cstdlib>
#include <optional>

#include "vcl/bmp/byte_reader.h"
#include "vcl/bmp/file_headers.h"
#include "vcl/exception.h"

namespace {

constexpr std::uint16_t kRequiredPlanes = 1;
constexpr std::size_t kRowAlignmentBits = 32;
constexpr std::uint64_t kDecodedBytesPerPixel = 4;
constexpr std::size_t kHeaderSizeField = 4;

// The most bytes the headers, masks and colour table of an accepted picture take: the file
// header, the largest header, three masks and a full table of four-byte entries.
constexpr std::size_t kMaxBmpHeaderBytes = BmpFileHeader::kSize + BmpV5Header::kSize +
                                           3 * sizeof(std::uint32_t) +
                                           kInfoTableEntrySize * kMaxColorTableEntries;

// BI_RGB 16-bit pixels are 5-5-5; 32-bit pixels are 8-8-8 with the top byte unused.
constexpr std::array<std::uint32_t, 3> kRgb555Masks = {0x7C00, 0x03E0, 0x001F};
constexpr std::array<std::uint32_t, 3> kRgb888Masks = {0xFF0000, 0x00FF00, 0x0000FF};

// The fields every header version shares, in the info header's terms.
struct CommonFields {
  std::uint32_t header_size = 0;
  std::int64_t width = 0;
  std::int64_t height = 0;  // negative: top-down
  std::uint16_t planes = 0;
  std::uint16_t bit_count = 0;
  std::uint32_t compression = kBiRgb;
  std::uint32_t clr_used = 0;
  std::array<std::uint32_t, 3> masks{};
  bool masks_in_header = false;
};

// The five fields that the core header has too, whatever their widths in `Header`.
template <class Header>
CommonFields FromSharedFields(const Header& h) {
  CommonFields f;
  f.header_size = h.size;
  f.width = h.width;
  f.height = h.height;
  f.planes = h.planes;
  f.bit_count = h.bit_count;
  return f;
}

CommonFields FromInfo(const BmpInfoHeader& h) {
  CommonFields f = FromSharedFields(h);
  f.compression = h.compression;
  f.clr_used = h.clr_used;
  return f;
}

CommonFields FromV4(const BmpV4Header& h) {
  CommonFields f = FromInfo(h.info);
  f.masks = {h.red_mask, h.green_mask, h.blue_mask};
  f.masks_in_header = true;
  return f;
}

CommonFields ReadCore(ByteReader& in) { return FromSharedFields(ReadCoreHeader(in)); }
CommonFields ReadInfo(ByteReader& in) { return FromInfo(ReadInfoHeader(in)); }
CommonFields ReadV4(ByteReader& in) { return FromV4(ReadV4Header(in)); }
CommonFields ReadV5(ByteReader& in) { return FromV4(ReadV5Header(in).v4); }

using HeaderReader = CommonFields (*)(ByteReader&);

// The reader of each accepted header version, by the size the header starts with; any other
// size is refused, before the header is read.
HeaderReader HeaderReaderFor(std::uint32_t header_size) {
  switch (header_size) {
    case BmpCoreHeader::kSize:
      return ReadCore;
    case BmpInfoHeader::kSize:
      return ReadInfo;
    case BmpV4Header::kSize:
      return ReadV4;
    case BmpV5Header::kSize:
      return ReadV5;
    default:
      throw EInvalidGraphic();
  }
}

bool IsAcceptedDepth(std::uint16_t bits) {
  return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

bool IsAcceptedCompression(const CommonFields& f) {
  switch (f.compression) {
    case kBiRgb:
      return true;
    case kBiRle8:
      return f.bit_count == 8 && f.height > 0;  // run-length data is always bottom-up
    case kBiRle4:
      return f.bit_count == 4 && f.height > 0;
    case kBiBitfields:
      return f.bit_count == 16 || f.bit_count == 32;
    default:
      return false;
  }
}

BmpEncoding EncodingOf(std::uint32_t compression) {
  switch (compression) {
    case kBiRle8:
      return BmpEncoding::kRunLength8;
    case kBiRle4:
      return BmpEncoding::kRunLength4;
    default:
      return BmpEncoding::kRows;
  }
}

// A mask must be one run of set bits (or empty, for a channel that is always zero).
bool IsContiguous(std::uint32_t mask) {
  if (mask == 0) return true;
  const std::uint32_t shifted = mask >> std::countr_zero(mask);
  return (shifted & (shifted + 1)) == 0;
}

BmpChannel MakeChannel(std::uint32_t mask) {
  BmpChannel channel;
  if (mask == 0) return channel;  // mask 0 and a scale of zeros: always 0
  const int low = std::countr_zero(mask);
  const int width = std::popcount(mask);
  const int kept = width > 8 ? 8 : width;
  channel.shift = static_cast<std::uint32_t>(low + width - kept);
  channel.mask = (1u << kept) - 1;
  for (std::uint32_t v = 0; v <= channel.mask; ++v)
    channel.scale[v] = static_cast<std::uint8_t>((v * 255 + channel.mask / 2) / channel.mask);
  return channel;
}

BmpPixelFormat FormatOf(std::uint16_t bits, const std::array<std::uint32_t, 3>& masks) {
  switch (bits) {
    case 1:
      return BmpPixelFormat::kIndexed1;
    case 4:
      return BmpPixelFormat::kIndexed4;
    case 8:
      return BmpPixelFormat::kIndexed8;
    case 16:
      return BmpPixelFormat::kMasked16;
    case 24:
      return BmpPixelFormat::kBgr24;
    default:
      return masks == kRgb888Masks ? BmpPixelFormat::kBgrx32 : BmpPixelFormat::kMasked32;
  }
}

bool MasksFollowHeader(const CommonFields& f) {
  return f.compression == kBiBitfields && !f.masks_in_header;
}

std::array<std::uint32_t, 3> ReadMasks(ByteReader& in, const CommonFields& f) {
  if (f.compression != kBiBitfields) return f.bit_count == 16 ? kRgb555Masks : kRgb888Masks;
  if (!MasksFollowHeader(f)) return f.masks;
  std::array<std::uint32_t, 3> masks{};
  for (auto& mask : masks) mask = in.U32();
  return masks;
}

// The colour table's entries: as many as the indices reach unless the header names a count; none
// for a count beyond kMaxColorTableEntries, which is refused.
std::optional<std::size_t> ColorTableEntries(const CommonFields& f) {
  if (f.clr_used == 0) return f.bit_count <= 8 ? std::size_t{1} << f.bit_count : 0;
  if (f.clr_used > kMaxColorTableEntries) return std::nullopt;
  return f.clr_used;
}

std::size_t TableEntrySize(const CommonFields& f) {
  return f.header_size == BmpCoreHeader::kSize ? kCoreTableEntrySize : kInfoTableEntrySize;
}

// The bytes the masks and the colour table take after a header, as far as the header tells
// them; a table the checks will refuse counts as none.
std::size_t MasksAndTableBytes(const CommonFields& f) {
  return (MasksFollowHeader(f) ? 3 * sizeof(std::uint32_t) : 0) +
         ColorTableEntries(f).value_or(0) * TableEntrySize(f);
}

// The picture's headers as far as they have been read: filled from the source one part at a
// time, each part as long as the parts before it say, so that nothing past them is read.
class HeaderBytes {
 public:
  explicit HeaderBytes(PictureSource& source) : source_(source) {}
  // Reads on until `count` bytes are held (or the source ends) and returns a reader over all
  // of them, at `position`.
  ByteReader ReaderUpTo(std::size_t count, std::size_t position) {
    if (count > size_ && !ended_) {
      const std::size_t want = count - size_;
      const std::size_t got = source_.Read(std::span(bytes_).subspan(size_, want));
      size_ += got;
      ended_ = got < want;
    }
    ByteReader in(std::span(bytes_.data(), size_));
    in.Skip(position);
    return in;
  }
  std::size_t size() const { return size_; }

 private:
  PictureSource& source_;
  std::array<std::uint8_t, kMaxBmpHeaderBytes> bytes_;
  std::size_t size_ = 0;
  bool ended_ = false;
};

}  // namespace

std::optional<BmpImage> ReadBmpLayout(PictureSource& source) {
  HeaderBytes header(source);
  // The file header and the size of the header after it.
  ByteReader in = header.ReaderUpTo(BmpFileHeader::kSize + kHeaderSizeField, 0);
  if (header.size() == 0) return std::nullopt;
  if (ReadFileHeader(in).type != kSignatureBM) throw EInvalidGraphic();

  // The size is read again with the header it announces; peek at it first.
  ByteReader peek = in;
  const std::uint32_t header_size = peek.U32();
  const HeaderReader read_header = HeaderReaderFor(header_size);
  in = header.ReaderUpTo(BmpFileHeader::kSize + header_size, in.Position());
  const CommonFields f = read_header(in);
  if (f.planes != kRequiredPlanes || !IsAcceptedDepth(f.bit_count) || !IsAcceptedCompression(f) ||
      f.width <= 0 || f.height == 0)
    throw EInvalidGraphic();

  in = header.ReaderUpTo(in.Position() + MasksAndTableBytes(f), in.Position());
  const std::array<std::uint32_t, 3> masks = ReadMasks(in, f);
  for (std::uint32_t mask : masks)
    if (!IsContiguous(mask)) throw EInvalidGraphic();

  BmpImage image;
  const std::optional<std::size_t> entries = ColorTableEntries(f);
  if (!entries) throw EInvalidGraphic();
  const std::size_t entry_padding = TableEntrySize(f) - kCoreTableEntrySize;  // RGBQUAD's reserved
  for (std::size_t i = 0; i < *entries; ++i) {
    const std::uint8_t blue = in.U8(), green = in.U8(), red = in.U8();
    in.Skip(entry_padding);
    // A table longer than the indices can reach is read whole (the pixels follow it) but only
    // its reachable part matters; entries past 256 never exist (refused above).
    image.palette[i] = (Pixel32{red} << 16) | (Pixel32{green} << 8) | blue;
  }

  const std::uint64_t height = static_cast<std::uint64_t>(std::abs(f.height));
  const std::uint64_t width = static_cast<std::uint64_t>(f.width);
  if (width * height > kMaxDecodedBytes / kDecodedBytesPerPixel) throw EOSError::NotEnoughMemory();

  image.width = static_cast<std::int32_t>(width);
  image.height = static_cast<std::int32_t>(height);
  image.bits_per_pixel = f.bit_count;
  image.encoding = EncodingOf(f.compression);
  image.top_down = f.height < 0;
  image.format = FormatOf(f.bit_count, masks);
  if (image.format == BmpPixelFormat::kMasked16 || image.format == BmpPixelFormat::kMasked32)
    for (std::size_t c = 0; c < masks.size(); ++c) image.channels[c] = MakeChannel(masks[c]);
  const std::uint64_t row_bits = width * f.bit_count;
  image.row_bytes = static_cast<std::size_t>((row_bits + 7) / 8);
  image.stride =
      static_cast<std::size_t>((row_bits + kRowAlignmentBits - 1) / kRowAlignmentBits * 4);
  return image;
}
