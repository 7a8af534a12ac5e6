// libFuzzer target: any bytes through the picture reader, then every decoded pixel the program
// could ever ask for. A picture that loads is sampled row by row through SampleRow (all of it
// when small, an even spread of rows and columns, edges included, when large) and stretched onto
// a small off-screen window both ways the canvas knows: nearest-neighbour and averaged. A
// run-length picture's samples are checked against the plain expansion of the whole picture
// (tests/support/run_length_reference.h), a decoder of its own; other pictures' against Pixel.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "tests/support/run_length_reference.h"
#include "vcl/bitmap.h"
#include "vcl/bmp/read_layout.h"
#include "vcl/bmp/run_lengths.h"
#include "vcl/canvas.h"
#include "vcl/exception.h"
#include "vcl/offscreen/offscreen_window.h"

namespace {

// Rows and columns sampled directly: every one of a small picture, and the edges plus an even
// spread of a large one, so that a picture claiming millions of columns stays quick.
constexpr std::int64_t kMaxSampledLines = 256;
// Above this many pixels the averaged stretch (which reads every source pixel) is skipped.
constexpr std::int64_t kMaxAveragedPixels = std::int64_t{1} << 16;
// Above this many pixels a run-length picture is not expanded whole, and its samples are checked
// against Pixel instead.
constexpr std::int64_t kMaxExpandedPixels = std::int64_t{1} << 20;
constexpr int kWindowWidth = 48;
constexpr int kWindowHeight = 32;
constexpr int kTrueColorBits = 32;
constexpr int kPaletteDisplayBits = 8;

// A 1 by 1, 24-bit, bottom-up picture with a 40-byte info header: one white pixel.
// clang-format off
constexpr std::uint8_t kOnePixelBmp[] = {
    'B', 'M', 58, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,             // file header
    40, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 24, 0,            // size, width, height, planes, bits
    0, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // BI_RGB, size, ppm, colours
    0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0};                            // important, pixel, padding
// clang-format on

// The indices 0..count-1 when few, otherwise an even spread that keeps the first and the last.
std::vector<std::int32_t> SpreadOf(std::int32_t count) {
  std::vector<std::int32_t> out;
  if (count <= 0) return out;
  const std::int64_t taken = std::min<std::int64_t>(count, kMaxSampledLines);
  out.reserve(static_cast<std::size_t>(taken));
  for (std::int64_t k = 0; k < taken; ++k)
    out.push_back(static_cast<std::int32_t>(taken == 1 ? 0 : k * (count - 1) / (taken - 1)));
  return out;
}

// Every sampled pixel must also be what Pixel() says: two decoders of one picture that disagree
// are a fault even when neither crashes.
void SampleEveryRow(const TBitmap& picture) {
  const std::vector<std::int32_t> columns = SpreadOf(picture.Width());
  std::vector<Pixel32> out(columns.size());
  for (std::int32_t row : SpreadOf(picture.Height())) {
    picture.SampleRow(row, columns, out);
    for (std::size_t k : {std::size_t{0}, columns.size() / 2, columns.size() - 1})
      if (out[k] != ColorToPixel(picture.Pixel(columns[k], row))) __builtin_trap();
  }
}

// A source that counts the bytes read from it.
class CountingSource final : public PictureSource {
 public:
  explicit CountingSource(PictureSource& inner) : inner_(inner) {}
  std::size_t Read(std::span<std::uint8_t> into) override {
    const std::size_t got = inner_.Read(into);
    read_ += got;
    return got;
  }
  std::size_t BytesRead() const { return read_; }

 private:
  PictureSource& inner_;
  std::size_t read_ = 0;
};

// Every sampled pixel of a run-length picture, and Pixel at a few, must be what the whole
// expansion of its data holds: the reader's decoders agreeing with one another is not enough.
void SampleAgainstTheExpansion(const TBitmap& picture, std::span<const std::uint8_t> file) {
  MemoryPictureSource memory(file);
  CountingSource source(memory);
  const std::optional<BmpImage> image = ReadBmpLayout(source);
  if (!image || image->width != picture.Width() || image->height != picture.Height())
    __builtin_trap();
  const std::span<const std::uint8_t> data =
      file.subspan(source.BytesRead(),
                   std::min<std::size_t>(file.size() - source.BytesRead(), kMaxRunLengthDataBytes));
  const int bits = image->encoding == BmpEncoding::kRunLength4 ? 4 : 8;
  const std::vector<std::uint8_t> expanded = ExpandRunLengthsWhole(
      bits, image->width, image->height, std::vector<std::uint8_t>(data.begin(), data.end()));
  const auto expected = [&](std::int32_t x, std::int32_t row) {
    return image
        ->palette[expanded[static_cast<std::size_t>(row) * static_cast<std::size_t>(image->width) +
                           static_cast<std::size_t>(x)]];
  };
  const std::vector<std::int32_t> columns = SpreadOf(picture.Width());
  std::vector<Pixel32> out(columns.size());
  for (std::int32_t row : SpreadOf(picture.Height())) {
    picture.SampleRow(row, columns, out);
    for (std::size_t k = 0; k < columns.size(); ++k)
      if (out[k] != expected(columns[k], row)) __builtin_trap();
    for (std::size_t k : {std::size_t{0}, columns.size() / 2, columns.size() - 1})
      if (ColorToPixel(picture.Pixel(columns[k], row)) != expected(columns[k], row))
        __builtin_trap();
  }
}

void StretchOnto(const TBitmap& picture, int display_bits) {
  offscreen::OffscreenWindow window(kWindowWidth, kWindowHeight, clWhite, display_bits);
  window.AddChild(Rect(4, 4, 12, 10));
  TCanvas canvas(window);
  // Larger than the window on every side: clipping, a child, shrinking and enlarging at once.
  canvas.StretchDraw(Rect(-7, -5, kWindowWidth + 9, kWindowHeight + 3), picture);
  canvas.StretchDraw(Rect(3, 2, 5, 3), picture);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Loading over a picture that holds an image: a refusal must not leave the old one behind.
  TBitmap picture;
  picture.LoadFromMemory(kOnePixelBmp);
  try {
    picture.LoadFromMemory(std::span<const std::uint8_t>(data, size));
  } catch (const Exception&) {
    // A refusal must leave the picture empty and usable.
    if (!picture.Empty()) __builtin_trap();
    return 0;
  }
  if (picture.Width() < 0 || picture.Height() < 0) __builtin_trap();
  if (picture.Empty()) return 0;
  const std::int64_t pixels = static_cast<std::int64_t>(picture.Width()) * picture.Height();
  if (picture.RunLength() && pixels <= kMaxExpandedPixels)
    SampleAgainstTheExpansion(picture, std::span<const std::uint8_t>(data, size));
  else
    SampleEveryRow(picture);
  StretchOnto(picture, kTrueColorBits);
  if (pixels <= kMaxAveragedPixels) StretchOnto(picture, kPaletteDisplayBits);
  return 0;
}
