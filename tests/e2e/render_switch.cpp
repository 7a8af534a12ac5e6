// Finds the frame at which a picture replaced during a run started to show. Replays the run on
// an off-screen window the size of the main window, with the pictures of the current folder,
// except that frames K and later of the given sweep draw NEW_PICTURE; for each K from K_FIRST to
// K_LAST it compares the result with ACTUAL.ppm (what the real window showed, the button's area
// left out) and prints the first K that matches.
//
//   quenla_render_switch ACTUAL.ppm SWEEP K_FIRST K_LAST NEW_PICTURE
//
// SWEEP is 1 (rising, quenla1f.bmp) or 2 (falling, quenla2f.bmp); K counts that sweep's frames
// from 0. Exit code 0 when some K matches, 1 when none does, 2 on a usage or file error.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "animation/leaf_path.h"
#include "animation/leaf_run.h"
#include "tests/support/designed_window.h"
#include "vcl/bitmap.h"
#include "vcl/canvas.h"
#include "vcl/offscreen/offscreen_window.h"

namespace {

constexpr int kClientWidth = designed_window::kClientWidth;
constexpr int kClientHeight = designed_window::kClientHeight;
constexpr int kPpmMaxValue = 255;
constexpr int kNoMatch = 1;
constexpr int kUsage = 2;

struct Ppm {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgb;
};

bool ReadPpm(const std::string& path, Ppm& out) {
  std::ifstream file(path, std::ios::binary);
  std::string magic;
  int max_value = 0;
  if (!(file >> magic >> out.width >> out.height >> max_value) || magic != "P6" ||
      max_value != kPpmMaxValue)
    return false;
  file.get();  // the single white space before the pixels
  out.rgb.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  return out.rgb.size() >= static_cast<std::size_t>(out.width) * out.height * 3;
}

bool Shows(const offscreen::OffscreenWindow& window, const Ppm& actual) {
  if (actual.width != window.Width() || actual.height != window.Height()) return false;
  for (int y = 0; y < actual.height; ++y)
    for (int x = 0; x < actual.width; ++x) {
      if (designed_window::kButtonArea.Contains(x, y)) continue;
      const unsigned char* p = &actual.rgb[(static_cast<std::size_t>(y) * actual.width + x) * 3];
      const Pixel32 seen = (Pixel32{p[0]} << 16) | (Pixel32{p[1]} << 8) | p[2];
      if (seen != window.At(x, y)) return false;
    }
  return true;
}

TBitmap Load(const std::string& name) {
  TBitmap picture;
  picture.LoadFromFile(name);
  return picture;
}

// Draws frames [from, to) of a sweep, counted from 0.
void DrawFrames(TCanvas& canvas, const LeafSweep& sweep, const TBitmap& picture, int from, int to) {
  for (int n = from; n < to; ++n)
    canvas.StretchDraw(LeafRect(sweep.first + n * sweep.step), picture);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: %s ACTUAL.ppm SWEEP K_FIRST K_LAST NEW_PICTURE\n", argv[0]);
    return kUsage;
  }
  Ppm actual;
  if (!ReadPpm(argv[1], actual)) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return kUsage;
  }
  const int sweep_number = std::atoi(argv[2]);
  const int k_first = std::atoi(argv[3]);
  const int k_last = std::atoi(argv[4]);
  if (sweep_number != 1 && sweep_number != 2) return kUsage;
  const LeafSweep& replaced = sweep_number == 1 ? kRisingSweep : kFallingSweep;
  const int frames = replaced.FrameCount();
  try {
    const TBitmap rising = Load(kRisingSweep.picture_file);
    const TBitmap falling = Load(kFallingSweep.picture_file);
    const TBitmap replacement = Load(argv[5]);
    const TBitmap& before = sweep_number == 1 ? rising : falling;

    // Everything up to frame k_first of the replaced sweep is common to every K.
    offscreen::OffscreenWindow prefix(kClientWidth, kClientHeight);
    prefix.AddChild(designed_window::kButtonArea);
    {
      TCanvas canvas(prefix);
      PaintBackground(canvas);
      if (sweep_number == 2) DrawFrames(canvas, kRisingSweep, rising, 0, kRisingSweep.FrameCount());
      DrawFrames(canvas, replaced, before, 0, std::max(0, k_first));
    }
    for (int k = std::max(0, k_first); k <= std::min(k_last, frames); ++k) {
      offscreen::OffscreenWindow window = prefix;
      {
        TCanvas canvas(window);
        DrawFrames(canvas, replaced, before, std::max(0, k_first), k);
        DrawFrames(canvas, replaced, replacement, k, frames);
        if (sweep_number == 1)
          DrawFrames(canvas, kFallingSweep, falling, 0, kFallingSweep.FrameCount());
      }
      if (Shows(window, actual)) {
        std::printf("%d\n", k);
        return 0;
      }
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return kUsage;
  }
  return kNoMatch;
}
