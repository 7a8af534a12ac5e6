// One frame's work without a display: read a 500 by 300, 24-bit picture from memory and stretch
// it onto a window's surface, next to a plain copy of the same bytes. Every benchmark runs in
// several rounds and prints the median, the lowest and the highest of the rounds.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <vector>

#include "animation/leaf_path.h"
#include "animation/leaf_run.h"
#include "tests/support/bmp_writer.h"
#include "tests/support/designed_window.h"
#include "tests/support/temp_dir.h"
#include "vcl/canvas.h"
#include "vcl/offscreen/offscreen_window.h"

namespace {

constexpr int kClientWidth = designed_window::kClientWidth;
constexpr int kClientHeight = designed_window::kClientHeight;
constexpr int kRounds = 5;

std::vector<std::uint8_t> LeafSizedPicture() {
  std::vector<TColor> pixels(static_cast<std::size_t>(kLeafPictureWidth) * kLeafPictureHeight);
  for (std::size_t k = 0; k < pixels.size(); ++k)
    pixels[k] = RGB(static_cast<std::uint8_t>(k), static_cast<std::uint8_t>(k >> 8),
                    static_cast<std::uint8_t>(k * 7));
  return MakeBmp24(kLeafPictureWidth, kLeafPictureHeight, pixels);
}

// Rounds, each reported by its median; the median, lowest and highest over the rounds.
void InRounds(benchmark::internal::Benchmark* b) {
  b->Repetitions(kRounds)
      ->ReportAggregatesOnly(true)
      ->ComputeStatistics(
          "min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); })
      ->ComputeStatistics("max", [](const std::vector<double>& v) {
        return *std::max_element(v.begin(), v.end());
      });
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
BENCHMARK(BM_CopyOfThePictureBytes)->Apply(InRounds);

// The frame at the corner (0: the whole picture inside the client area, 1:1) and one cut by the
// client area's right edge, back to back.
void BM_FrameReadAndStretch(benchmark::State& state) {
  const std::vector<std::uint8_t> file = LeafSizedPicture();
  offscreen::OffscreenWindow window(kClientWidth, kClientHeight);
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
BENCHMARK(BM_FrameReadAndStretch)->Arg(0)->Arg(3954)->Apply(InRounds);

// The same frames as a run plays them, the pacing count after each: the time is the frame's,
// the counter count_us the count's, both taken in place.
void BM_FrameInARun(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  const std::vector<std::uint8_t> file = LeafSizedPicture();
  offscreen::OffscreenWindow window(kClientWidth, kClientHeight);
  TCanvas canvas(window);
  const TRect rect = LeafRect(static_cast<std::int32_t>(state.range(0)));
  double count_seconds = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    {
      TBitmap picture;
      picture.LoadFromMemory(file);
      canvas.StretchDraw(rect, picture);
      benchmark::ClobberMemory();
    }
    const auto drawn = Clock::now();
    PacingCount(kPacingSteps);
    count_seconds += std::chrono::duration<double>(Clock::now() - drawn).count();
    state.SetIterationTime(std::chrono::duration<double>(drawn - start).count());
  }
  state.counters["count_us"] =
      benchmark::Counter(count_seconds * 1e6 / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_FrameInARun)
    ->Arg(0)
    ->Arg(3954)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Apply(InRounds);

// A frame's load alone, from a file in the page cache: open, read, check and close, as every
// frame of a run does it.
void BM_PictureLoadFromFile(benchmark::State& state) {
  const std::vector<std::uint8_t> file = LeafSizedPicture();
  ScopedTempDir dir;
  {
    std::ofstream out(kRisingSweep.picture_file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(file.data()),
              static_cast<std::streamsize>(file.size()));
  }
  for (auto _ : state) {
    TBitmap picture;
    picture.LoadFromFile(kRisingSweep.picture_file);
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
BENCHMARK(BM_LeafRect)->Apply(InRounds);

}  // namespace

BENCHMARK_MAIN();
