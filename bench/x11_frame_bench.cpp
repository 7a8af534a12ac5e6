// A frame's work on a real X window (run it on a display, e.g. under xvfb-run; scripts/bench.sh
// pins the server and this program to a CPU each), next to the least a synchronous frame can do:
// the picture file read, its rows converted from 24 to 32 bits with SSSE3 into a shared image,
// XShmPutImage, XSync. Every frame is followed by the pacing count, timed in place as in a run.
//
// The variants run in turn, round after round; each figure is the median over the rounds of each
// round's median frame, with its range over the rounds:
//   work     wall time from the picture's open to the frame's last flush (or the floor's XSync)
//   CPU      this thread's processor time over the same span
//   count    the pacing count after the frame
//
// Arguments: [rounds] [frames per round] [pacing steps].
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "animation/leaf_path.h"
#include "animation/leaf_run.h"
#include "bench/round_stats.h"
#include "tests/support/bmp_writer.h"
#include "tests/support/designed_window.h"
#include "vcl/bitmap.h"
#include "vcl/canvas.h"
#include "vcl/x11/display_image.h"
#include "vcl/x11/window_surface.h"

#if defined(__x86_64__) || defined(__i386__)
#include <tmmintrin.h>
#endif

namespace {

constexpr int kClientWidth = designed_window::kClientWidth;
constexpr int kClientHeight = designed_window::kClientHeight;
constexpr int kWindowLeft = designed_window::kLeft;
constexpr int kWindowTop = designed_window::kTop;
constexpr TColor kFormColor = kButtonFaceColor;
constexpr const char* kPicture = kRisingSweep.picture_file;
constexpr std::size_t kBmpHeaderBytes = 54;  // file header and 40-byte info header, no table
constexpr std::size_t kPictureRowBytes = 3 * kLeafPictureWidth;  // a multiple of 4: no padding
constexpr int kDefaultRounds = 5;
constexpr int kDefaultFrames = 1000;

double Microseconds(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

// One frame's times, in microseconds.
struct FrameTimes {
  double work = 0;
  double cpu = 0;
};

// The samples of one round of one variant.
struct RoundSamples {
  std::vector<double> work, cpu, count;
};

// Each variant's figures over the rounds.
struct VariantFigures {
  std::string name;
  RoundFigure work, cpu, count;
};

// Times `frame` (which gets the frame's index in the round) and then the pacing count, in place.
RoundSamples PlayRound(int frames, std::int32_t pacing, const std::function<void(int)>& frame) {
  RoundSamples samples;
  for (int k = 0; k < frames; ++k) {
    const double wall = Microseconds(CLOCK_MONOTONIC);
    const double cpu = Microseconds(CLOCK_THREAD_CPUTIME_ID);
    frame(k);
    const double wall_done = Microseconds(CLOCK_MONOTONIC);
    samples.cpu.push_back(Microseconds(CLOCK_THREAD_CPUTIME_ID) - cpu);
    samples.work.push_back(wall_done - wall);
    PacingCount(pacing);
    samples.count.push_back(Microseconds(CLOCK_MONOTONIC) - wall_done);
  }
  return samples;
}

// The display, one mapped window of the main window's size, and a 500 by 300 picture file in
// a folder of its own, the current one.
struct BenchWindow {
  Display* display = nullptr;
  Window window = 0;
  XVisualInfo visual{};

  BenchWindow() {
    display = XOpenDisplay(nullptr);
    if (!display) {
      std::fprintf(stderr, "x11 frame bench: no display (run it under xvfb-run)\n");
      std::exit(1);
    }
    const int screen = DefaultScreen(display);
    if (!XMatchVisualInfo(display, screen, DefaultDepth(display, screen), TrueColor, &visual)) {
      std::fprintf(stderr, "x11 frame bench: the display has no true-colour visual\n");
      std::exit(1);
    }
    window = XCreateSimpleWindow(display, RootWindow(display, screen), kWindowLeft, kWindowTop,
                                 kClientWidth, kClientHeight, 0, 0, 0);
    XSelectInput(display, window, ExposureMask);
    XMapWindow(display, window);
    XEvent event;
    XWindowEvent(display, window, ExposureMask, &event);  // mapped and shown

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
  ~BenchWindow() {
    const auto folder = std::filesystem::current_path();
    std::filesystem::current_path(std::filesystem::temp_directory_path());
    std::filesystem::remove_all(folder);
    XDestroyWindow(display, window);
    XCloseDisplay(display);
  }
};

#if defined(__x86_64__) || defined(__i386__)
// 24 to 32 bits, four pixels per 16-byte load and shuffle; the last pixels one by one, so that
// no load reads past the row.
__attribute__((target("ssse3"))) void ConvertRowSsse3(const std::uint8_t* from, int count,
                                                      Pixel32* to) {
  const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
  int k = 0;
  for (; k + 6 <= count; k += 4)
    _mm_storeu_si128(
        reinterpret_cast<__m128i*>(to + k),
        _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 3 * k)), spread));
  for (; k < count; ++k)
    to[k] = from[3 * k] | (Pixel32{from[3 * k + 1]} << 8) | (Pixel32{from[3 * k + 2]} << 16);
}
#endif

// The least a synchronous frame can do: open, read and close the file into a buffer kept from
// frame to frame, convert its rows into a shared image, put it and wait for the server.
class FloorFrame {
 public:
  explicit FloorFrame(BenchWindow& d) : d_(d) {
    image_ = x11::DisplayImage::CreateShared(d.display, d.visual.visual, d.visual.depth,
                                             kLeafPictureWidth, kLeafPictureHeight);
    gc_ = XCreateGC(d.display, d.window, 0, nullptr);
    bytes_.resize(kBmpHeaderBytes + kPictureRowBytes * kLeafPictureHeight);
  }
  FloorFrame(const FloorFrame&) = delete;
  FloorFrame& operator=(const FloorFrame&) = delete;
  ~FloorFrame() { XFreeGC(d_.display, gc_); }
  bool Available() const { return image_ != nullptr; }

  void operator()(int) {
    const int file = open(kPicture, O_RDONLY | O_CLOEXEC);
    const ssize_t got = read(file, bytes_.data(), bytes_.size());
    close(file);
    if (got != static_cast<ssize_t>(bytes_.size())) {
      std::fprintf(stderr, "x11 frame bench: the picture file could not be read\n");
      std::exit(1);
    }
    XImage* x = image_->Image();
    for (int y = 0; y < kLeafPictureHeight; ++y) {
      const std::uint8_t* row =
          bytes_.data() + kBmpHeaderBytes + (kLeafPictureHeight - 1 - y) * kPictureRowBytes;
      auto* out = reinterpret_cast<Pixel32*>(image_->Row(y));
#if defined(__x86_64__) || defined(__i386__)
      ConvertRowSsse3(row, kLeafPictureWidth, out);
#else
      for (int k = 0; k < kLeafPictureWidth; ++k)
        out[k] = row[3 * k] | (Pixel32{row[3 * k + 1]} << 8) | (Pixel32{row[3 * k + 2]} << 16);
#endif
    }
    XShmPutImage(d_.display, d_.window, gc_, x, 0, 0, 0, 0, kLeafPictureWidth, kLeafPictureHeight,
                 False);
    XSync(d_.display, False);
  }

 private:
  BenchWindow& d_;
  std::unique_ptr<x11::DisplayImage> image_;
  GC gc_ = nullptr;
  std::vector<std::uint8_t> bytes_;
};

// Our frame as a run plays it: a picture created, loaded from its file, stretched onto the
// window's surface and released. `frame_value(k)` is the frame value of the round's k-th frame.
class OurFrames {
 public:
  OurFrames(BenchWindow& d, bool shared_memory)
      : surface_(d.display, d.visual, DefaultColormap(d.display, DefaultScreen(d.display)),
                 kFormColor) {
    if (!shared_memory) surface_.DisallowSharedMemory();
    surface_.AttachWindow(d.window);
    surface_.SetClientSize(kClientWidth, kClientHeight);
    canvas_ = std::make_unique<TCanvas>(surface_);
    Draw(0);  // an untimed first frame in view takes the surface's images
  }
  bool SharesMemory() const { return surface_.SharesMemory(); }

  void Draw(std::int32_t frame_value) {
    TBitmap picture;
    picture.LoadFromFile(kPicture);
    canvas_->StretchDraw(LeafRect(frame_value), picture);
  }

 private:
  x11::WindowSurface surface_;
  std::unique_ptr<TCanvas> canvas_;
};

// The frame values of a whole run, in order.
std::vector<std::int32_t> RunFrames() {
  std::vector<std::int32_t> frames;
  for (const LeafSweep& sweep : {kRisingSweep, kFallingSweep})
    for (const std::int32_t i : sweep.Frames()) frames.push_back(i);
  return frames;
}

int Argument(int argc, char** argv, int index, int fallback) {
  return argc > index ? std::atoi(argv[index]) : fallback;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = Argument(argc, argv, 1, kDefaultRounds);
  const int frames = Argument(argc, argv, 2, kDefaultFrames);
  const auto pacing = static_cast<std::int32_t>(Argument(argc, argv, 3, kPacingSteps));
  if (rounds < 1 || frames < 1 || pacing < 0) {
    std::fprintf(stderr, "usage: %s [rounds] [frames per round] [pacing steps]\n", argv[0]);
    return 2;
  }
  BenchWindow d;
  FloorFrame floor(d);
  if (!floor.Available()) {
    std::fprintf(stderr, "x11 frame bench: the display offers no shared images\n");
    return 1;
  }
  OurFrames shared(d, true), plain(d, false);
  if (!shared.SharesMemory()) {
    std::fprintf(stderr, "x11 frame bench: the surface took no shared images\n");
    return 1;
  }
  // A round of the run's frames takes every stride-th frame of the whole run, from a different
  // first frame each round: the rounds together sample the run evenly.
  const std::vector<std::int32_t> run = RunFrames();
  const std::size_t stride =
      std::max<std::size_t>(1, run.size() / static_cast<std::size_t>(frames));

  std::vector<VariantFigures> figures = {
      {"synchronous floor (read, SSSE3, ShmPut, XSync)", {}, {}, {}},
      {"our frame, corner (whole picture, 1:1)", {}, {}, {}},
      {"our frame, a run's frames in order", {}, {}, {}},
      {"our frame, corner, plain put (no MIT-SHM)", {}, {}, {}}};
  for (int r = 0; r < rounds; ++r) {
    const std::function<void(int)> variants[] = {
        [&](int k) { floor(k); },
        [&](int) { shared.Draw(0); },
        [&](int k) {
          shared.Draw(run[(static_cast<std::size_t>(r) + stride * static_cast<std::size_t>(k)) %
                          run.size()]);
        },
        [&](int) { plain.Draw(0); },
    };
    for (std::size_t v = 0; v < figures.size(); ++v) {
      const RoundSamples samples = PlayRound(frames, pacing, variants[v]);
      figures[v].work.AddRound(samples.work);
      figures[v].cpu.AddRound(samples.cpu);
      figures[v].count.AddRound(samples.count);
    }
  }

  std::printf(
      "X11 frame, a 500 x 300 picture on a %d x %d window: %d rounds of %d frames each,\n"
      "the variants in turn; every frame followed by a count of %d steps.\n"
      "Per frame, in microseconds: median over the rounds [range over the rounds].\n\n",
      kClientWidth, kClientHeight, rounds, frames, pacing);
  std::printf("%-48s %-24s %-24s %-24s\n", "", "work (wall)", "CPU (this thread)",
              "count (in place)");
  for (const VariantFigures& f : figures)
    std::printf("%-48s %-24s %-24s %-24s\n", f.name.c_str(), f.work.Text().c_str(),
                f.cpu.Text().c_str(), f.count.Text().c_str());
  std::printf("\nour frame's work / the synchronous floor's, round by round:\n");
  std::printf("  corner frame      %s\n",
              Ratio(figures[1].work, figures[0].work).Text("%.2f").c_str());
  std::printf("  a run's frames    %s\n",
              Ratio(figures[2].work, figures[0].work).Text("%.2f").c_str());
  return 0;
}
