// What a run leaves behind: no open file past its frame's load, none after a run that stops on
// an error, and no heap that grows from one run to the next. (Leaks are LeakSanitizer's part, in
// the sanitized build of these same tests.)
#include <gtest/gtest.h>
#include <malloc.h>

#include <filesystem>
#include <string>

#include "animation/leaf_run.h"
#include "tests/support/bmp_writer.h"
#include "tests/support/temp_dir.h"
#include "vcl/canvas.h"
#include "vcl/exception.h"
#include "vcl/offscreen/offscreen_window.h"

namespace {

// Small enough that a run is quick; frames of both sweeps still reach it.
constexpr int kClientWidth = 160;
constexpr int kClientHeight = 120;

int OpenFileCount() {
  int count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
    ++count;
  return count;
}

// Counts, at every drawing call, the files open beyond those open before the run.
class FileWatchingWindow : public offscreen::OffscreenWindow {
 public:
  FileWatchingWindow()
      : offscreen::OffscreenWindow(kClientWidth, kClientHeight), baseline_(OpenFileCount()) {}
  void Present(const PixelBlock& block) override {
    Check();
    offscreen::OffscreenWindow::Present(block);
  }
  void Fill(const TRect& area, Pixel32 pixel) override {
    Check();
    offscreen::OffscreenWindow::Fill(area, pixel);
  }
  int Checks() const { return checks_; }
  int MostOpenBeyondBaseline() const { return most_open_; }
  int Baseline() const { return baseline_; }

 private:
  void Check() {
    ++checks_;
    most_open_ = std::max(most_open_, OpenFileCount() - baseline_);
  }
  int baseline_;
  int checks_ = 0;
  int most_open_ = 0;
};

class RunResources : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFile("quenla1f.bmp", MakeSolidBmp24(7, 5, RGB(200, 30, 30)));
    WriteFile("quenla2f.bmp", MakeSolidBmp24(9, 4, RGB(30, 30, 200)));
  }
  ScopedTempDir dir_;
};

TEST_F(RunResources, NoFileStaysOpenPastItsFrameOrItsRun) {
  FileWatchingWindow window;
  {
    TCanvas canvas(window);
    PlayLeafRun(canvas, 0);
  }
  EXPECT_GT(window.Checks(), 1000);  // the files were watched while frames were drawn
  EXPECT_EQ(window.MostOpenBeyondBaseline(), 0);
  EXPECT_EQ(OpenFileCount(), window.Baseline());
}

// The run stops inside a frame, after its file was opened: by a picture that is not a bitmap,
// by one that ends in its header, and by one too large to hold.
TEST_F(RunResources, ARunStoppedByABadPictureClosesItsFile) {
  const struct {
    const char* name;
    std::vector<std::uint8_t> bytes;
  } cases[] = {
      {"not a bitmap", {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"cut in its header", {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 40, 0, 0}},
      {"too large",
       [] {
         BmpFixture huge;
         huge.width = 1 << 15;
         huge.height = 1 << 15;
         huge.raw_pixel_data = std::vector<std::uint8_t>{};
         return WriteBmp(huge);
       }()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile("quenla2f.bmp", c.bytes);
    FileWatchingWindow window;
    TCanvas canvas(window);
    EXPECT_THROW(PlayLeafRun(canvas, 0), Exception);
    canvas.ReleaseHandle();
    EXPECT_EQ(window.MostOpenBeyondBaseline(), 0);
    EXPECT_EQ(OpenFileCount(), window.Baseline());
    EXPECT_FALSE(window.Acquired());
  }
}

// AddressSanitizer's allocator is not the one mallinfo2 reports on.
#if defined(__SANITIZE_ADDRESS__)
#define QUENLA_HEAP_IS_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUENLA_HEAP_IS_SANITIZED 1
#endif
#endif

#if !defined(QUENLA_HEAP_IS_SANITIZED)
constexpr int kRunsCompared = 3;
// Heap in use may differ between runs by allocator bookkeeping, never by a frame's picture.
constexpr std::size_t kHeapSlackBytes = 64 * 1024;

// A run keeps nothing: the heap in use after the third run is what it was after the first.
TEST_F(RunResources, HeapInUseDoesNotGrowFromRunToRun) {
  offscreen::OffscreenWindow window(kClientWidth, kClientHeight);
  std::size_t after_first = 0;
  for (int run = 1; run <= kRunsCompared; ++run) {
    TCanvas canvas(window);
    PlayLeafRun(canvas, 0);
    canvas.ReleaseHandle();
    if (run == 1) after_first = mallinfo2().uordblks;
  }
  const std::size_t after_last = mallinfo2().uordblks;
  EXPECT_LE(after_last, after_first + kHeapSlackBytes)
      << "after run 1: " << after_first << " bytes, after run " << kRunsCompared << ": "
      << after_last;
}
#endif

}  // namespace
