// Plays one whole run on an off-screen window of the main window's size and writes every Nth
// frame it shows as a binary PPM, then the window as the run leaves it: the README's preview
// and still are made from these.
//
//   quenla_render_frames OUTDIR EVERY
//
// Run in the folder holding the pictures. Writes OUTDIR/frame-00000.ppm, ... and
// OUTDIR/last.ppm; prints how many frames the run showed. The button's area is left in the form
// colour. A run stopped by an error exits with 3.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "animation/leaf_run.h"
#include "tests/support/designed_window.h"
#include "vcl/messages.h"
#include "vcl/offscreen/offscreen_window.h"

namespace {

using designed_window::kClientHeight;
using designed_window::kClientWidth;
constexpr int kUsage = 2;
constexpr int kRunStopped = 3;

// Saves what the window shows after every `every`th frame.
class FrameDumper : public offscreen::OffscreenWindow {
 public:
  FrameDumper(std::filesystem::path folder, int every)
      : offscreen::OffscreenWindow(kClientWidth, kClientHeight),
        folder_(std::move(folder)),
        every_(every) {}

  void Present(const PixelBlock& block) override {
    offscreen::OffscreenWindow::Present(block);
    if (frames_++ % every_ != 0) return;
    char name[32];
    std::snprintf(name, sizeof name, "frame-%05d.ppm", saved_++);
    SavePpm((folder_ / name).string());
  }

  int Frames() const { return frames_; }

 private:
  std::filesystem::path folder_;
  int every_;
  int frames_ = 0;
  int saved_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  const int every = argc == 3 ? std::atoi(argv[2]) : 0;
  if (argc != 3 || every < 1) {
    std::fprintf(stderr, "usage: %s OUTDIR EVERY\n", argc > 0 ? argv[0] : "quenla_render_frames");
    return kUsage;
  }
  const std::filesystem::path folder = argv[1];
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  FrameDumper window(folder, every);
  window.AddChild(designed_window::kButtonArea);
  int status = EXIT_SUCCESS;
  {
    TCanvas canvas(window);
    try {
      PlayLeafRun(canvas, 0);  // the pacing count changes no pixel
    } catch (const std::exception& failure) {
      std::printf("%s\n", WithClosingPeriod(failure.what()).c_str());
      status = kRunStopped;
    }
  }
  window.SavePpm((folder / "last.ppm").string());
  std::printf("%d frames\n", window.Frames());
  return status;
}
