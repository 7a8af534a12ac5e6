// The Windows program's frame and the least a Win32 frame can do (bench/frame_floor.h),
// frame by frame in one process, on the program's own main window: for every frame value of
// both sweeps, one frame of each, in turns (which goes first alternates), each followed by the
// pacing count as in a run. Whatever slows the processor or the memory for a while slows both
// alike, so their ratio holds where whole runs of two programs, one after the other, do not.
//
// Run it in a folder holding the two pictures (500 by 300, 24 bits, a 40-byte info header):
// quenla_window_pair [RUNS [PACING]]. Each figure is the median over the rounds (runs)
// of each round's median, with their range; the ratio is each round's, our frame to the floor.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "animation/leaf_path.h"
#include "animation/leaf_run.h"
#include "bench/frame_floor.h"
#include "bench/frame_timings.h"
#include "tests/support/designed_form.h"
#include "vcl/backend.h"
#include "vcl/bitmap.h"
#include "vcl/canvas.h"
#include "vcl/win32/text.h"
#include "vcl/win32/windows_api.h"

namespace {

using frame_timings::Clock;
using frame_timings::Microseconds;

}  // namespace

int main(int argc, char** argv) {
  const auto [runs, pacing] = frame_timings::ReadArguments(argc, argv);
  std::unique_ptr<backend::NativeForm> form = ShowDesignedForm();
  HWND window = ::FindWindowW(nullptr, win32::Widen(designed_window::kCaption).c_str());
  if (window == nullptr) {
    std::fprintf(stderr, "frame pair: the main window was not found by its caption\n");
    return 1;
  }

  Surface& surface = form->ClientSurface();
  TCanvas canvas(surface);
  PaintBackground(canvas);
  HDC dc = ::GetDC(window);
  frame_timings::Figure floor_us, frame_us;
  std::vector<double> ratios;  // each round's
  {
    frame_floor::FloorFrame floor(dc);
    for (int run = 0; run < runs; ++run) {
      for (const LeafSweep& sweep : {kRisingSweep, kFallingSweep}) {
        const std::wstring name = win32::Widen(sweep.picture_file);
        for (const std::int32_t i : sweep.Frames()) {
          for (int turn = 0; turn < 2; ++turn) {
            const bool ours = (turn == 0) == (i % 2 == 0);
            const auto start = Clock::now();
            if (ours) {
              TBitmap picture;
              picture.LoadFromFile(sweep.picture_file);
              canvas.StretchDraw(LeafRect(i), picture);
            } else if (!floor.Draw(name.c_str(), LeafRect(i))) {
              std::fprintf(stderr, "frame pair: cannot read a 500 by 300, 24-bit picture\n");
              return 1;
            }
            (ours ? frame_us : floor_us).Add(Microseconds(start, Clock::now()));
            PacingCount(pacing);
          }
        }
      }
      floor_us.EndRound();
      frame_us.EndRound();
      ratios.push_back(frame_us.LastRound() / floor_us.LastRound());
    }
  }
  ::ReleaseDC(window, dc);
  canvas.ReleaseHandle();

  std::printf(
      "our frame and the Win32 floor in turns on the main window, %d frames of each a round\n",
      kRisingSweep.FrameCount() + kFallingSweep.FrameCount());
  floor_us.Print("pair_floor_us", "floor frame (open to flush)");
  frame_us.Print("pair_frame_us", "our frame (open to flush)");
  const auto [low, high] = std::minmax_element(ratios.begin(), ratios.end());
  std::printf("our frame / floor: median %.3f (range %.3f-%.3f over %zu rounds)  pair_ratio=%.3f\n",
              frame_timings::Median(ratios), *low, *high, ratios.size(),
              frame_timings::Median(ratios));
  return 0;
}
