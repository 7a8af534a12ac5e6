#include "vcl/canvas.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <span>

namespace {

// The source index that destination index `d` (0-based inside a span of `dst` pixels) samples
// when `src` pixels are stretched over it: the one under the destination pixel's centre.
constexpr std::int32_t NearestSource(std::int64_t d, std::int64_t src, std::int64_t dst) {
  const std::int64_t numerator = (2 * d + 1) * src, denominator = 2 * dst;
  // A 64-bit division is a library call on a 32-bit processor, once per row of every frame;
  // a picture's rows and columns almost always fit 32 bits (d, src and dst are never negative).
  constexpr std::int64_t kFits = std::numeric_limits<std::uint32_t>::max();
  if (numerator <= kFits && denominator <= kFits)
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(numerator) /
                                     static_cast<std::uint32_t>(denominator));
  return static_cast<std::int32_t>(numerator / denominator);
}

}  // namespace

void TCanvas::RequireHandle() {
  if (acquired_) return;
  surface_.Acquire();
  acquired_ = true;
}

void TCanvas::ReleaseHandle() noexcept {
  if (!acquired_) return;
  surface_.Release();
  acquired_ = false;
}

void TCanvas::FillClipped(const TRect& area, Pixel32 pixel) {
  TRect clipped = Intersect(area, surface_.ClientRect());
  if (!clipped.IsEmpty()) surface_.Fill(clipped, pixel);
}

void TCanvas::Rectangle(int x1, int y1, int x2, int y2) {
  RequireHandle();
  if (x2 < x1) std::swap(x1, x2);
  if (y2 < y1) std::swap(y1, y2);
  if (x2 == x1 || y2 == y1) return;
  const Pixel32 fill = ColorToPixel(surface_.ResolveColor(Brush.Color));
  const Pixel32 line = ColorToPixel(surface_.ResolveColor(Pen.Color));
  FillClipped(Rect(x1 + 1, y1 + 1, x2 - 1, y2 - 1), fill);
  FillClipped(Rect(x1, y1, x2, y1 + 1), line);
  FillClipped(Rect(x1, y2 - 1, x2, y2), line);
  FillClipped(Rect(x1, y1 + 1, x1 + 1, y2 - 1), line);
  FillClipped(Rect(x2 - 1, y1 + 1, x2, y2 - 1), line);
}

void TCanvas::StretchDraw(const TRect& rect, const TBitmap& picture) {
  RequireHandle();
  const TRect clip = Intersect(rect, surface_.ClientRect());
  if (picture.Empty() || clip.IsEmpty()) {
    // Nothing to draw, but the surface still hears that a picture is done: a surface that paces
    // the window on its pictures hears of every frame, the ones outside the window too.
    surface_.EndBlocks();
    return;
  }
  const int display_bits = surface_.DisplayBitsPerPixel();
  // Averaging only changes anything where the picture is scaled.
  const bool scaled = picture.Width() != rect.Width() || picture.Height() != rect.Height();
  if (scaled && display_bits <= kPaletteDisplayMaxBits && picture.BitsPerPixel() > display_bits)
    StretchAveraged(rect, clip, picture);
  else
    StretchNearest(rect, clip, picture);
}

void TCanvas::StretchNearest(const TRect& rect, const TRect& clip, const TBitmap& picture) {
  const std::int64_t dst_w = rect.Width(), dst_h = rect.Height();
  const std::int64_t src_w = picture.Width(), src_h = picture.Height();
  // Drawn at its own width, the picture's columns are consecutive and need no map.
  const bool same_width = src_w == dst_w;
  const std::size_t width = static_cast<std::size_t>(clip.Width());
  const std::int32_t first_column = clip.Left - rect.Left;
  columns_.resize(same_width ? 0 : width);
  for (std::size_t k = 0; k < columns_.size(); ++k)
    columns_[k] = NearestSource(first_column + static_cast<std::int64_t>(k), src_w, dst_w);

  const std::span<const std::int32_t> columns(columns_);
  // In bands of at most the rows the surface asks for, top to bottom; each band is its own block.
  const std::int32_t band_rows = std::max<std::int32_t>(1, surface_.MaxBlockRows(clip.Width()));
  for (std::int32_t top = clip.Top; top < clip.Bottom;) {
    const std::int32_t bottom = top + std::min(band_rows, clip.Bottom - top);
    PixelBlock block = surface_.BeginBlock(TRect{clip.Left, top, clip.Right, bottom});
    std::int32_t previous_row = -1;
    Pixel32* previous_out = nullptr;
    for (std::int32_t y = top; y < bottom; ++y) {
      Pixel32* out = block.pixels + (y - top) * block.stride;
      const std::int32_t row = NearestSource(y - rect.Top, src_h, dst_h);
      if (row == previous_row && (block.store == PixelStore::kCached || picture.RunLength())) {
        // An enlarged picture repeats rows: copy the one just decoded. (A streamed row has left
        // the cache: decoding rows again costs less than reading them back, but finding a
        // run-length row's pixels again costs more.)
        std::memcpy(out, previous_out, width * sizeof(Pixel32));
      } else if (same_width) {
        picture.SampleRun(row, first_column, std::span<Pixel32>(out, width), block.store);
      } else {
        picture.SampleRow(row, columns, std::span<Pixel32>(out, width), block.store);
      }
      previous_row = row;
      previous_out = out;
    }
    surface_.Present(block);
    top = bottom;
  }
  surface_.EndBlocks();
}

void TCanvas::StretchAveraged(const TRect& rect, const TRect& clip, const TBitmap& picture) {
  const std::int64_t dst_w = rect.Width(), dst_h = rect.Height();
  const std::int64_t src_w = picture.Width(), src_h = picture.Height();
  // The source span [first, last) under destination index d; never empty.
  auto span_of = [](std::int64_t d, std::int64_t src, std::int64_t dst) {
    const std::int64_t first = d * src / dst;
    const std::int64_t last = std::min(src, std::max(first + 1, ((d + 1) * src + dst - 1) / dst));
    return std::pair<std::int32_t, std::int32_t>(static_cast<std::int32_t>(first),
                                                 static_cast<std::int32_t>(last));
  };
  // Each destination pixel averages the box of source pixels under it, sampled one box row at a
  // time: memory stays within one box's width, however wide the picture.
  spans_.clear();
  for (std::int32_t x = clip.Left; x < clip.Right; ++x)
    spans_.push_back(span_of(x - rect.Left, src_w, dst_w));
  PixelBlock block = surface_.BeginBlock(clip);
  for (std::int32_t y = clip.Top; y < clip.Bottom; ++y) {
    const auto [row_first, row_last] = span_of(y - rect.Top, src_h, dst_h);
    Pixel32* out = block.pixels + (y - clip.Top) * block.stride;
    for (const auto& [col_first, col_last] : spans_) {
      const std::size_t box_width = static_cast<std::size_t>(col_last - col_first);
      row_.resize(box_width);
      std::uint64_t r = 0, g = 0, b = 0;  // a box may hold the whole picture
      for (std::int32_t row = row_first; row < row_last; ++row) {
        picture.SampleRun(row, col_first, row_);
        for (const Pixel32 p : row_) {
          r += (p >> 16) & 0xFF;
          g += (p >> 8) & 0xFF;
          b += p & 0xFF;
        }
      }
      const std::uint64_t count = box_width * static_cast<std::uint64_t>(row_last - row_first);
      *out++ = static_cast<Pixel32>(((r / count) << 16) | ((g / count) << 8) | (b / count));
    }
  }
  surface_.Present(block);
  surface_.EndBlocks();
}
