// Plays one whole run on an off-screen window of the main window's size and writes what its
// client area then shows, for the end-to-end tests to compare a real window against.
//
//   quenla_render_offscreen OUT.ppm [WIDTH HEIGHT]
//
// Run in the folder holding the pictures. The button's area is left in the form colour. When the
// run stops on an error, the image is still written, the error box's text goes to stdout, and the
// exit code is 3.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "animation/leaf_run.h"
#include "tests/support/designed_window.h"
#include "vcl/messages.h"
#include "vcl/offscreen/offscreen_window.h"

namespace {

constexpr int kClientWidth = designed_window::kClientWidth;
constexpr int kClientHeight = designed_window::kClientHeight;
constexpr int kRunStopped = 3;

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 4) {
    std::fprintf(stderr, "usage: %s OUT.ppm [WIDTH HEIGHT]\n", argv[0]);
    return 2;
  }
  const int width = argc == 4 ? std::atoi(argv[2]) : kClientWidth;
  const int height = argc == 4 ? std::atoi(argv[3]) : kClientHeight;
  offscreen::OffscreenWindow window(width, height);
  window.AddChild(designed_window::kButtonArea);
  int status = 0;
  {
    TCanvas canvas(window);
    try {
      // The pacing count changes no pixel: leave it out.
      PlayLeafRun(canvas, 0);
    } catch (const std::exception& error) {
      std::printf("%s\n", WithClosingPeriod(error.what()).c_str());
      status = kRunStopped;
    }
  }
  window.SavePpm(argv[1]);
  return status;
}
