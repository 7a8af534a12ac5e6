// Times a frame's work on the program's own main window, through the backend it is built on:
// the picture loaded from its file, stretched into the frame's rectangle and pushed to the
// window. One source for the Linux program and the Windows one, so that both can be timed on
// one display, the Windows one under Wine (scripts/windows-bench.sh).
//
// Run it in a folder holding quenla1f.bmp and quenla2f.bmp: quenla_window_bench [RUNS [PACING]].
// Each run plays every frame of both sweeps in order; the pacing count (1,000,000 unless given)
// runs between frames, as in a real run, outside the measured time.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "animation/leaf_path.h"
#include "animation/leaf_run.h"
#include "tests/wine/designed_form.h"
#include "vcl/backend.h"
#include "vcl/bitmap.h"
#include "vcl/canvas.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr TRect kButton = kDesignedButton;
// Time for the window system to put the new window on the screen before frames go to it.
constexpr auto kSettle = std::chrono::milliseconds(500);

double Microseconds(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::micro>(to - from).count();
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1;
  const std::int32_t pacing = argc > 2 ? std::max(0, std::atoi(argv[2])) : kPacingSteps;
  backend::InitializeRuntime();
  std::unique_ptr<backend::NativeForm> form = backend::CreateForm(DesignedForm());
  form->AddButton(backend::ButtonParams{"Start with Ti", kButton, TFont{}}, [] {});
  form->Show(backend::kShowNormal);
  std::this_thread::sleep_for(kSettle);

  Surface& surface = form->ClientSurface();
  TCanvas canvas(surface);
  canvas.Brush.Color = kBackgroundColor;
  canvas.Rectangle(kBackgroundRect.Left, kBackgroundRect.Top, kBackgroundRect.Right,
                   kBackgroundRect.Bottom);
  const TRect client = surface.ClientRect();

  std::vector<double> frame_us;
  double loaded_us = 0;  // of which loading the picture
  for (int run = 0; run < runs; ++run) {
    for (const LeafSweep& sweep : {kRisingSweep, kFallingSweep}) {
      for (std::int32_t i = sweep.first;; i += sweep.step) {
        const auto start = Clock::now();
        {
          TBitmap picture;
          picture.LoadFromFile(sweep.picture_file);
          loaded_us += Microseconds(start, Clock::now());
          canvas.StretchDraw(LeafRect(i), picture);
        }
        frame_us.push_back(Microseconds(start, Clock::now()));
        PacingCount(pacing);
        if (i == sweep.last) break;
      }
    }
  }
  canvas.ReleaseHandle();

  std::vector<double> sorted = frame_us;
  std::sort(sorted.begin(), sorted.end());
  double total = 0;
  for (double us : frame_us) total += us;
  const double frames = static_cast<double>(frame_us.size());
  std::printf(
      "client %dx%d, %zu frames: mean %.1f us (loading %.1f, drawing %.1f), median %.1f us, "
      "90th percentile %.1f us\n",
      client.Width(), client.Height(), frame_us.size(), total / frames, loaded_us / frames,
      (total - loaded_us) / frames, sorted[sorted.size() / 2], sorted[sorted.size() * 9 / 10]);
  return 0;
}
