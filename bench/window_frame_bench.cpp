// Times a frame's work on the program's own main window, through the backend it is built on:
// the picture loaded from its file, stretched into the frame's rectangle and pushed to the
// window. One source for the Linux program and the Windows one, so that both can be timed on
// one display, the Windows one under Wine (scripts/windows-bench.sh).
//
// Run it in a folder holding the two pictures: quenla_window_bench [RUNS [PACING]].
// Each run (a round) plays every frame of both sweeps in order; the pacing count (1,000,000 unless
// given) runs between frames, as in a real run, and is timed there, apart from the frame's work.
// Every figure is the median over the rounds of each round's median, with their range.
#include <cstdio>
#include <memory>

#include "animation/leaf_path.h"
#include "animation/leaf_run.h"
#include "bench/frame_timings.h"
#include "tests/support/designed_form.h"
#include "vcl/backend.h"
#include "vcl/bitmap.h"
#include "vcl/canvas.h"

namespace {

using frame_timings::Clock;
using frame_timings::Microseconds;

}  // namespace

int main(int argc, char** argv) {
  const auto [runs, pacing] = frame_timings::ReadArguments(argc, argv);
  std::unique_ptr<backend::NativeForm> form = ShowDesignedForm();

  Surface& surface = form->ClientSurface();
  TCanvas canvas(surface);
  PaintBackground(canvas);
  const TRect client = surface.ClientRect();

  frame_timings::Figure frame_us, load_us, count_us;
  for (int run = 0; run < runs; ++run) {
    for (const LeafSweep& sweep : {kRisingSweep, kFallingSweep}) {
      for (const std::int32_t i : sweep.Frames()) {
        const auto start = Clock::now();
        {
          TBitmap picture;
          picture.LoadFromFile(sweep.picture_file);
          load_us.Add(Microseconds(start, Clock::now()));
          canvas.StretchDraw(LeafRect(i), picture);
        }
        const auto drawn = Clock::now();
        PacingCount(pacing);
        frame_us.Add(Microseconds(start, drawn));
        count_us.Add(Microseconds(drawn, Clock::now()));
      }
    }
    frame_us.EndRound();
    load_us.EndRound();
    count_us.EndRound();
  }
  canvas.ReleaseHandle();

  std::printf("our frame on the main window, client %dx%d, %d frames a round\n", client.Width(),
              client.Height(), kRisingSweep.FrameCount() + kFallingSweep.FrameCount());
  frame_us.Print("frame_us", "frame (open to flush)");
  load_us.Print("load_us", "of which the load");
  count_us.Print("count_us", "pacing count, in place");
  return 0;
}
