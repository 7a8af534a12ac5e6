// The animation run: what a click on the button plays.
#pragma once

#include <cstdint>

#include "vcl/canvas.h"

inline constexpr TColor kBackgroundColor = RGB(23, 230, 230);  // 0x00E6E617, turquoise
inline constexpr TRect kBackgroundRect{0, 0, 1024, 768};
// The only pacing of the animation: an empty count after every frame.
inline constexpr std::int32_t kPacingSteps = 1'000'000;

// Counts from 1 to `steps`, doing nothing else. The optimizer may not remove the count.
void PacingCount(std::int32_t steps);

// Paints the background a run starts on: the whole client area, in kBackgroundColor.
void PaintBackground(TCanvas& canvas);

// Paints the background, then plays both sweeps: every frame creates a picture, loads its file
// from the current directory, stretches it into the frame's rectangle, frees it and counts.
// The first error ends the run and leaves it, the failing frame's picture released first.
// `pacing_steps` other than kPacingSteps is for measurements only.
void PlayLeafRun(TCanvas& canvas, std::int32_t pacing_steps = kPacingSteps);
