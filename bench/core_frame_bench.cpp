// One frame's work without a display: read a 500 by 300, 24-bit picture from memory and stretch
// it onto a window's surface, next to a plain copy of the same bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <fstream>
#include <vector>

#include "animation/leaf_path.h"
#include "animation/leaf_run.h"
#include "tests/support/bmp_writer.h"
#include "tests/support/temp_dir.h"
#include "vcl/canvas.h"
#include "vcl/offscreen/offscreen_window.h"

namespace {

constexpr int kClientWidth = 688;
constexpr int kClientHeight = 453;

std::vector<std::uint8_t> LeafSizedPicture() {
  std::vector<TColor> pixels(static_cast<std::size_t>(kLeafPictureWidth) * kLeafPictureHeight);
  for (std::size_t k = 0; k < pixels.size(); ++k)
    pixels[k] = RGB(static_cast<std::uint8_t>(k), static_cast<std::uint8_t>(k >> 8),
                    static_cast<std::uint8_t>(k * 7));
  return MakeBmp24(kLeafPictureWidth, kLeafPictureHeight, pixels);
}

void BM_CopyOfThePictureBytes(benchmark::State& state) {
  const std::vector<std::uint8_t> file = LeafSizedPicture();
  std::vector<std::uint8_t> copy(file.size());
  for (auto _ : state) {
    std::memcpy(copy.data(), file.data(), file.size());
    benchmark::DoNotOptimize(copy.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.size()));
}
BENCHMARK(BM_CopyOfThePictureBytes);

// The frame at the corner: the whole picture lands inside the client area, 1:1.
void BM_FrameReadAndStretch(benchmark::State& state) {
  const std::vector<std::uint8_t> file = LeafSizedPicture();
  OffscreenWindow window(kClientWidth, kClientHeight);
  TCanvas canvas(window);
  const TRect rect = LeafRect(static_cast<std::int32_t>(state.range(0)));
  for (auto _ : state) {
    TBitmap picture;
    picture.LoadFromMemory(file);
    canvas.StretchDraw(rect, picture);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.size()));
}
BENCHMARK(BM_FrameReadAndStretch)->Arg(0)->Arg(3954);

// A frame's load alone, from a file in the page cache: open, read, check and close, as every
// frame of a run does it.
void BM_PictureLoadFromFile(benchmark::State& state) {
  const std::vector<std::uint8_t> file = LeafSizedPicture();
  ScopedTempDir dir;
  {
    std::ofstream out("quenla1f.bmp", std::ios::binary);
    out.write(reinterpret_cast<const char*>(file.data()),
              static_cast<std::streamsize>(file.size()));
  }
  for (auto _ : state) {
    TBitmap picture;
    picture.LoadFromFile("quenla1f.bmp");
    benchmark::DoNotOptimize(picture.Width());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.size()));
}
BENCHMARK(BM_PictureLoadFromFile);

void BM_LeafRect(benchmark::State& state) {
  std::int32_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(LeafRect(i));
    i = (i + 1) % 5001;
  }
}
BENCHMARK(BM_LeafRect);

void BM_PacingCount(benchmark::State& state) {
  for (auto _ : state) PacingCount(kPacingSteps);
}
BENCHMARK(BM_PacingCount)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
