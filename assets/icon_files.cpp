#include "assets/icon_files.h"

#include <zlib.h>

#include <cstdlib>
#include <stdexcept>

#include "application_names.h"

namespace leaf_art {
namespace {

constexpr std::uint8_t kPngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::uint8_t kRgbaColourType = 6;
constexpr std::uint8_t kPaethFilter = 4;
constexpr int kRgbaBytes = 4;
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

void PutChunk(Bytes& out, const char (&type)[5], std::span<const std::uint8_t> data) {
  PutBig32(out, static_cast<std::uint32_t>(data.size()));
  const std::size_t typed_from = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  const std::span<const std::uint8_t> typed = std::span(out).subspan(typed_from);
  PutBig32(out,
           static_cast<std::uint32_t>(crc32(0, typed.data(), static_cast<uInt>(typed.size()))));
}

// Paeth's predictor: of the pixel to the left, the one above and the one above-left, the
// nearest to left + above - above_left.
int PaethPredictor(int left, int above, int above_left) {
  const int estimate = left + above - above_left;
  const int to_left = std::abs(estimate - left);
  const int to_above = std::abs(estimate - above);
  const int to_above_left = std::abs(estimate - above_left);
  if (to_left <= to_above && to_left <= to_above_left) return left;
  return to_above <= to_above_left ? above : above_left;
}

// The rows as PNG stores them before deflate: each a filter type byte, then its bytes as their
// difference from Paeth's prediction (the leaf's smooth shading predicts well).
Bytes PaethFilteredRows(const Icon& icon) {
  const std::size_t stride = static_cast<std::size_t>(icon.size) * kRgbaBytes;
  Bytes rows;
  rows.reserve(static_cast<std::size_t>(icon.size) * (stride + 1));
  Bytes above(stride, 0), row(stride);
  for (int y = 0; y < icon.size; ++y) {
    for (int x = 0; x < icon.size; ++x) {
      const Rgba& c = icon.At(x, y);
      const int channels[] = {c.r, c.g, c.b, c.a};
      for (int k = 0; k < kRgbaBytes; ++k)
        row[static_cast<std::size_t>(x * kRgbaBytes + k)] = static_cast<std::uint8_t>(channels[k]);
    }
    rows.push_back(kPaethFilter);
    for (std::size_t at = 0; at < stride; ++at) {
      const int left = at >= kRgbaBytes ? row[at - kRgbaBytes] : 0;
      const int above_left = at >= kRgbaBytes ? above[at - kRgbaBytes] : 0;
      rows.push_back(
          static_cast<std::uint8_t>(row[at] - PaethPredictor(left, above[at], above_left)));
    }
    above.swap(row);
  }
  return rows;
}

// A zlib stream at the best compression zlib has.
Bytes Deflated(std::span<const std::uint8_t> raw) {
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  Bytes out(size);
  if (compress2(out.data(), &size, raw.data(), static_cast<uLong>(raw.size()),
                Z_BEST_COMPRESSION) != Z_OK)
    throw std::runtime_error("zlib could not compress an icon");
  out.resize(size);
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

std::vector<std::uint8_t> EncodePng(const Icon& icon) {
  Bytes header;
  PutBig32(header, static_cast<std::uint32_t>(icon.size));
  PutBig32(header, static_cast<std::uint32_t>(icon.size));
  header.insert(header.end(), {8, kRgbaColourType, 0, 0, 0});  // depth, type, deflate, filter,
                                                               // no interlace
  Bytes out(std::begin(kPngSignature), std::end(kPngSignature));
  PutChunk(out, "IHDR", header);
  PutChunk(out, "IDAT", Deflated(PaethFilteredRows(icon)));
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
  return "icons/" + std::string(application_names::kApplicationId) + "-" + std::to_string(size) +
         ".png";
}

}  // namespace leaf_art
