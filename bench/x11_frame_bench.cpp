// A frame's work on a real X window (run it on a display, e.g. under xvfb-run), next to the
// least a frame can cost when it waits for the display: the picture file read whole and one
// shared put of 500 by 300 followed by XSync. The pacing count runs between frames, as in a run,
// outside the measured time: the display server answers more slowly after each idle spell.
//
// Arguments: the frame value (-1: every frame of a run in turn) and the pacing count.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "animation/leaf_path.h"
#include "animation/leaf_run.h"
#include "tests/support/bmp_writer.h"
#include "vcl/bitmap.h"
#include "vcl/canvas.h"
#include "vcl/file_access.h"
#include "vcl/fltk/x11_image.h"
#include "vcl/fltk/x11_surface.h"

namespace {

constexpr int kClientWidth = 688;
constexpr int kClientHeight = 453;
constexpr int kWindowLeft = 192;
constexpr int kWindowTop = 114;
constexpr TColor kFormColor = RGB(240, 240, 240);
constexpr const char* kPicture = "quenla1f.bmp";
constexpr std::int64_t kEveryFrame = -1;

// The display, one mapped window of the main window's size, and a 500 by 300 picture file in
// the current folder; made once for every benchmark.
struct Bench {
  Display* display = nullptr;
  Window window = 0;
  XVisualInfo visual{};

  Bench() {
    display = XOpenDisplay(nullptr);
    if (!display) {
      std::fprintf(stderr, "x11 frame bench: no display (run it under xvfb-run)\n");
      std::exit(1);
    }
    const int screen = DefaultScreen(display);
    XMatchVisualInfo(display, screen, DefaultDepth(display, screen), TrueColor, &visual);
    window = XCreateSimpleWindow(display, RootWindow(display, screen), kWindowLeft, kWindowTop,
                                 kClientWidth, kClientHeight, 0, 0, 0);
    XSelectInput(display, window, ExposureMask);
    XMapWindow(display, window);
    XEvent event;
    XWindowEvent(display, window, ExposureMask, &event);

    const auto folder =
        std::filesystem::temp_directory_path() / ("quenla-x11-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    std::filesystem::current_path(folder);
    std::vector<TColor> pixels(static_cast<std::size_t>(kLeafPictureWidth) * kLeafPictureHeight);
    for (std::size_t k = 0; k < pixels.size(); ++k)
      pixels[k] = RGB(static_cast<std::uint8_t>(k), static_cast<std::uint8_t>(k >> 8),
                      static_cast<std::uint8_t>(k * 7));
    WriteFile(kPicture, MakeBmp24(kLeafPictureWidth, kLeafPictureHeight, pixels));
  }
};

Bench& TheBench() {
  static Bench bench;
  return bench;
}

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

// The frame values of a whole run, in order.
std::vector<std::int32_t> RunFrames() {
  std::vector<std::int32_t> frames;
  for (const LeafSweep& sweep : {kRisingSweep, kFallingSweep})
    for (std::int32_t i = sweep.first;; i += sweep.step) {
      frames.push_back(i);
      if (i == sweep.last) break;
    }
  return frames;
}

void BM_X11FloorFrame(benchmark::State& state) {
  Bench& b = TheBench();
  const auto pacing = static_cast<std::int32_t>(state.range(1));
  auto image = X11Image::CreateShared(b.display, b.visual.visual, b.visual.depth, kLeafPictureWidth,
                                      kLeafPictureHeight);
  if (!image) {
    state.SkipWithError("the display offers no shared images");
    return;
  }
  GC gc = XCreateGC(b.display, b.window, 0, nullptr);
  for (auto _ : state) {
    const auto start = Clock::now();
    FileBytes bytes = ReadPictureFile(kPicture);
    benchmark::DoNotOptimize(bytes.data());
    image->Put(b.window, gc, 0, 0, kLeafPictureWidth, kLeafPictureHeight);
    XSync(b.display, False);
    image->WaitUntilRead();
    state.SetIterationTime(Seconds(start, Clock::now()));
    PacingCount(pacing);
  }
  XFreeGC(b.display, gc);
}

void FrameWork(benchmark::State& state, bool shared_memory) {
  Bench& b = TheBench();
  const std::int64_t frame = state.range(0);
  const auto pacing = static_cast<std::int32_t>(state.range(1));
  const std::vector<std::int32_t> frames =
      frame == kEveryFrame ? RunFrames()
                           : std::vector<std::int32_t>{static_cast<std::int32_t>(frame)};
  X11Surface surface(b.display, b.visual, DefaultColormap(b.display, DefaultScreen(b.display)),
                     kFormColor);
  if (!shared_memory) surface.DisallowSharedMemory();
  surface.AttachWindow(b.window);
  surface.SetClientSize(kClientWidth, kClientHeight);
  {
    TCanvas canvas(surface);
    {
      // An untimed first frame in view takes the surface's images.
      TBitmap picture;
      picture.LoadFromFile(kPicture);
      canvas.StretchDraw(LeafRect(0), picture);
    }
    if (shared_memory && !surface.SharesMemory()) {
      state.SkipWithError("the display offers no shared images");
      return;
    }
    std::size_t next = 0;
    for (auto _ : state) {
      const auto start = Clock::now();
      {
        TBitmap picture;
        picture.LoadFromFile(kPicture);
        canvas.StretchDraw(LeafRect(frames[next]), picture);
      }
      state.SetIterationTime(Seconds(start, Clock::now()));
      PacingCount(pacing);
      next = (next + 1) % frames.size();
    }
  }
}

void BM_X11Frame(benchmark::State& state) { FrameWork(state, true); }
void BM_X11FramePlainPut(benchmark::State& state) { FrameWork(state, false); }

constexpr std::int64_t kRunFrameCount = 9502;

// The corner frame (the whole picture in view, 1:1) and, once each, every frame of a run.
void FrameArguments(benchmark::internal::Benchmark* b) {
  b->ArgNames({"frame", "pacing"})->UseManualTime()->Unit(benchmark::kMicrosecond);
  for (std::int64_t pacing : {std::int64_t{0}, std::int64_t{kPacingSteps}}) b->Args({0, pacing});
}
void RunArguments(benchmark::internal::Benchmark* b) {
  b->ArgNames({"frame", "pacing"})->UseManualTime()->Unit(benchmark::kMicrosecond);
  b->Args({kEveryFrame, kPacingSteps})->Iterations(kRunFrameCount);
}

BENCHMARK(BM_X11FloorFrame)
    ->ArgNames({"unused", "pacing"})
    ->Args({0, 0})
    ->Args({0, kPacingSteps})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_X11Frame)->Apply(FrameArguments);
BENCHMARK(BM_X11Frame)->Apply(RunArguments);
BENCHMARK(BM_X11FramePlainPut)->Apply(FrameArguments);
BENCHMARK(BM_X11FramePlainPut)->Apply(RunArguments);

}  // namespace

BENCHMARK_MAIN();
