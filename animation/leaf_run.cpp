#include "animation/leaf_run.h"

#include "animation/leaf_path.h"
#include "vcl/bitmap.h"

void PacingCount(std::int32_t steps) {
  for (std::int32_t n = 1; n <= steps; ++n) {
#if defined(__GNUC__)
    // An empty statement the compiler must treat as using n: the loop stays, in a register.
    __asm__ __volatile__("" : "+r"(n));
#else
    static volatile std::int32_t sink;
    sink = n;
#endif
  }
}

namespace {

void PlaySweep(TCanvas& canvas, const LeafSweep& sweep, std::int32_t pacing_steps) {
  for (const std::int32_t i : sweep.Frames()) {
    const TRect rect = LeafRect(i);
    {
      TBitmap picture;
      picture.LoadFromFile(sweep.picture_file);
      canvas.StretchDraw(rect, picture);
    }  // the picture is released here, on success and on failure alike
    PacingCount(pacing_steps);
  }
}

}  // namespace

void PaintBackground(TCanvas& canvas) {
  canvas.Brush.Color = kBackgroundColor;
  canvas.Rectangle(kBackgroundRect.Left, kBackgroundRect.Top, kBackgroundRect.Right,
                   kBackgroundRect.Bottom);
}

void PlayLeafRun(TCanvas& canvas, std::int32_t pacing_steps) {
  PaintBackground(canvas);
  PlaySweep(canvas, kRisingSweep, pacing_steps);
  PlaySweep(canvas, kFallingSweep, pacing_steps);
}
