#include "assets/icon_files.h"

#include <algorithm>
#include <array>

namespace leaf_art {
namespace {

constexpr std::uint8_t kPngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::uint8_t kRgbaColourType = 6;
constexpr std::uint8_t kNoFilter = 0;
constexpr std::size_t kStoredBlockLimit = 65535;  // deflate's stored blocks hold at most this
constexpr std::uint32_t kAdlerModulus = 65521;
constexpr int kLargestDibIcon = 128;  // larger icons are stored as PNG, as Windows expects
constexpr std::uint32_t kIcoHeaderSize = 6;
constexpr std::uint32_t kIcoEntrySize = 16;
constexpr std::uint32_t kDibHeaderSize = 40;

using Bytes = std::vector<std::uint8_t>;

void PutBig32(Bytes& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

void PutLittle16(Bytes& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void PutLittle32(Bytes& out, std::uint32_t v) {
  PutLittle16(out, v & 0xFFFFu);
  PutLittle16(out, v >> 16);
}

std::uint32_t Adler32(std::span<const std::uint8_t> bytes) {
  std::uint32_t a = 1, b = 0;
  for (std::uint8_t byte : bytes) {
    a = (a + byte) % kAdlerModulus;
    b = (b + a) % kAdlerModulus;
  }
  return (b << 16) | a;
}

void PutChunk(Bytes& out, const char (&type)[5], std::span<const std::uint8_t> data) {
  PutBig32(out, static_cast<std::uint32_t>(data.size()));
  const std::size_t typed_from = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  PutBig32(out, Crc32(std::span(out).subspan(typed_from)));
}

// A zlib stream of stored blocks: no compression, so the bytes depend on the pixels alone.
Bytes StoredZlib(std::span<const std::uint8_t> raw) {
  Bytes out = {0x78, 0x01};  // deflate, 32 KiB window, no preset dictionary, check bits
  std::size_t at = 0;
  do {
    const std::size_t length = std::min(kStoredBlockLimit, raw.size() - at);
    const bool last = at + length == raw.size();
    out.push_back(last ? 1 : 0);  // BFINAL, BTYPE 00
    PutLittle16(out, static_cast<std::uint32_t>(length));
    PutLittle16(out, static_cast<std::uint32_t>(~length & 0xFFFFu));
    out.insert(out.end(), raw.begin() + static_cast<std::ptrdiff_t>(at),
               raw.begin() + static_cast<std::ptrdiff_t>(at + length));
    at += length;
  } while (at < raw.size());
  PutBig32(out, Adler32(raw));
  return out;
}

// The mask bit is set where a pixel is fully transparent; rows go bottom first, 32-bit aligned.
Bytes Dib32(const Icon& icon) {
  const auto size = static_cast<std::uint32_t>(icon.size);
  const std::uint32_t mask_stride = (size + 31) / 32 * 4;
  Bytes out;
  PutLittle32(out, kDibHeaderSize);
  PutLittle32(out, size);
  PutLittle32(out, size * 2);  // the colours and the mask, one above the other
  PutLittle16(out, 1);         // planes
  PutLittle16(out, 32);        // bits per pixel
  PutLittle32(out, 0);         // uncompressed
  PutLittle32(out, size * size * 4 + mask_stride * size);
  for (int unused = 0; unused < 4; ++unused) PutLittle32(out, 0);
  for (int y = icon.size - 1; y >= 0; --y) {
    for (int x = 0; x < icon.size; ++x) {
      const Rgba& c = icon.At(x, y);
      for (int channel : {c.b, c.g, c.r, c.a}) out.push_back(static_cast<std::uint8_t>(channel));
    }
  }
  for (int y = icon.size - 1; y >= 0; --y) {
    Bytes row(mask_stride, 0);
    for (int x = 0; x < icon.size; ++x)
      if (icon.At(x, y).a == 0) row[static_cast<std::size_t>(x / 8)] |= 0x80 >> (x % 8);
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}

}  // namespace

std::uint32_t Crc32(std::span<const std::uint8_t> bytes) {
  static const std::array<std::uint32_t, 256> kTable = [] {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      table[n] = c;
    }
    return table;
  }();
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::uint8_t byte : bytes) crc = kTable[(crc ^ byte) & 0xFFu] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
}

std::vector<std::uint8_t> EncodePng(const Icon& icon) {
  Bytes header;
  PutBig32(header, static_cast<std::uint32_t>(icon.size));
  PutBig32(header, static_cast<std::uint32_t>(icon.size));
  header.insert(header.end(), {8, kRgbaColourType, 0, 0, 0});  // depth, type, deflate, filter,
                                                               // no interlace
  Bytes raw;
  raw.reserve(static_cast<std::size_t>(icon.size) * (icon.size * 4 + 1));
  for (int y = 0; y < icon.size; ++y) {
    raw.push_back(kNoFilter);
    for (int x = 0; x < icon.size; ++x) {
      const Rgba& c = icon.At(x, y);
      for (int channel : {c.r, c.g, c.b, c.a}) raw.push_back(static_cast<std::uint8_t>(channel));
    }
  }
  Bytes out(std::begin(kPngSignature), std::end(kPngSignature));
  PutChunk(out, "IHDR", header);
  PutChunk(out, "IDAT", StoredZlib(raw));
  PutChunk(out, "IEND", {});
  return out;
}

std::vector<std::uint8_t> EncodeIco(std::span<const Icon> icons) {
  std::vector<Bytes> images;
  for (const Icon& icon : icons)
    images.push_back(icon.size > kLargestDibIcon ? EncodePng(icon) : Dib32(icon));
  Bytes out;
  PutLittle16(out, 0);  // reserved
  PutLittle16(out, 1);  // an icon, not a cursor
  PutLittle16(out, static_cast<std::uint32_t>(icons.size()));
  auto offset = static_cast<std::uint32_t>(kIcoHeaderSize + kIcoEntrySize * icons.size());
  for (std::size_t k = 0; k < icons.size(); ++k) {
    const auto side = static_cast<std::uint8_t>(icons[k].size >= 256 ? 0 : icons[k].size);
    out.insert(out.end(), {side, side, 0, 0});  // 0 stands for 256; no palette; reserved
    PutLittle16(out, 1);                        // planes
    PutLittle16(out, 32);                       // bits per pixel
    PutLittle32(out, static_cast<std::uint32_t>(images[k].size()));
    PutLittle32(out, offset);
    offset += static_cast<std::uint32_t>(images[k].size());
  }
  for (const Bytes& image : images) out.insert(out.end(), image.begin(), image.end());
  return out;
}

std::string DesktopIconFileName(int size) {
  return "icons/" + std::string(kApplicationId) + "-" + std::to_string(size) + ".png";
}

}  // namespace leaf_art
