// Whole runs of the animation on an off-screen window: what they leave, the frames pushed in order,
// the stops a missing picture or drawing context makes, a picture changed during a run.
#include "animation/leaf_run.h"

#include <gtest/gtest.h>

#include <vector>

#include "animation/leaf_path.h"
#include "tests/support/bmp_writer.h"
#include "tests/support/designed_form.h"
#include "tests/support/designed_window.h"
#include "tests/support/temp_dir.h"
#include "vcl/exception.h"
#include "vcl/offscreen/offscreen_window.h"

namespace {

using designed_window::kClientHeight;
using designed_window::kClientWidth;
constexpr Pixel32 kBlackPixel = 0;

// Two-by-two pictures, one colour a quadrant: stretched to 500 by 300, each quadrant covers
// exactly 250 by 150 pixels, which a plain rectangle fill can reproduce.
const std::vector<TColor> kRisingQuadrants{RGB(20, 120, 30), RGB(60, 160, 40), RGB(90, 200, 60),
                                           RGB(10, 80, 20)};
const std::vector<TColor> kFallingQuadrants{RGB(200, 150, 20), RGB(230, 180, 40), RGB(250, 210, 90),
                                            RGB(160, 110, 10)};

// The run, painted independently: the background, then every frame as four filled quadrants.
class ReferencePainter {
 public:
  ReferencePainter() : pixels_(kClientWidth * kClientHeight, ColorToPixel(kBackgroundColor)) {
    for (int x = 0; x < kClientWidth; ++x) pixels_[x] = kBlackPixel;                  // top line
    for (int y = 0; y < kClientHeight; ++y) pixels_[y * kClientWidth] = kBlackPixel;  // left line
  }
  void PaintSweep(const LeafSweep& sweep, const std::vector<TColor>& quadrants) {
    for (const int i : sweep.Frames()) {
      const TRect r = LeafRect(i);
      const int mid_x = r.Left + 250, mid_y = r.Top + 150;
      Fill({r.Left, r.Top, mid_x, mid_y}, quadrants[0]);
      Fill({mid_x, r.Top, r.Right, mid_y}, quadrants[1]);
      Fill({r.Left, mid_y, mid_x, r.Bottom}, quadrants[2]);
      Fill({mid_x, mid_y, r.Right, r.Bottom}, quadrants[3]);
    }
  }
  Pixel32 At(int x, int y) const { return pixels_[y * kClientWidth + x]; }

 private:
  void Fill(const TRect& area, TColor color) {
    const TRect c = Intersect(area, TRect{0, 0, kClientWidth, kClientHeight});
    for (int y = c.Top; y < c.Bottom; ++y)
      for (int x = c.Left; x < c.Right; ++x) pixels_[y * kClientWidth + x] = ColorToPixel(color);
  }
  std::vector<Pixel32> pixels_;
};

// Records the area and first pixel of every block the run pushes.
class RecordingWindow : public offscreen::OffscreenWindow {
 public:
  using offscreen::OffscreenWindow::OffscreenWindow;
  struct Push {
    TRect area;
    Pixel32 first;
  };
  void Present(const PixelBlock& block) override {
    pushes.push_back({block.area, block.pixels[0]});
    offscreen::OffscreenWindow::Present(block);
  }
  std::vector<Push> pushes;
};

class LeafRunTest : public ::testing::Test {
 protected:
  void WritePictures() {
    WriteFile(kRisingSweep.picture_file, MakeBmp24(2, 2, kRisingQuadrants));
    WriteFile(kFallingSweep.picture_file, MakeBmp24(2, 2, kFallingQuadrants));
  }
  // Every pixel outside the button, against the reference.
  void ExpectMatches(const offscreen::OffscreenWindow& window, const ReferencePainter& reference) {
    int mismatches = 0;
    for (int y = 0; y < kClientHeight; ++y)
      for (int x = 0; x < kClientWidth; ++x)
        if (!designed_window::kButtonArea.Contains(x, y) && window.At(x, y) != reference.At(x, y) &&
            ++mismatches < 5)
          ADD_FAILURE() << "pixel (" << x << ", " << y << ")";
    EXPECT_EQ(mismatches, 0);
  }

  ScopedTempDir dir_;
  RecordingWindow window_{kClientWidth, kClientHeight};
};

TEST_F(LeafRunTest, AWholeRunLeavesTheBackgroundItsLinesAndTheTrailOfEveryFrame) {
  WritePictures();
  window_.AddChild(designed_window::kButtonArea);
  {
    TCanvas canvas(window_);
    PlayLeafRun(canvas, 0);
    EXPECT_TRUE(window_.Acquired());
  }
  EXPECT_FALSE(window_.Acquired());
  EXPECT_EQ(window_.AcquireCount(), 1);

  ReferencePainter reference;
  reference.PaintSweep(kRisingSweep, kRisingQuadrants);
  reference.PaintSweep(kFallingSweep, kFallingQuadrants);
  ExpectMatches(window_, reference);

  // Spots that show the run's shape: the uncovered bottom-left keeps the background and its left
  // line; the top line shows right of every frame at the top; the button is untouched.
  EXPECT_EQ(window_.At(0, 452), kBlackPixel);
  EXPECT_EQ(window_.At(1, 452), ColorToPixel(kBackgroundColor));
  EXPECT_EQ(window_.At(687, 0), kBlackPixel);
  EXPECT_EQ(window_.At(30, 30), ColorToPixel(kButtonFaceColor));
}

TEST_F(LeafRunTest, FramesArePushedInOrderWithTheCornerFrameTwiceAndTheLastOneCut) {
  WritePictures();
  {
    TCanvas canvas(window_);
    PlayLeafRun(canvas, 0);
  }
  // The first frames lie below a 453-pixel-high client area: the first push is frame 4525.
  const auto& pushes = window_.pushes;
  ASSERT_FALSE(pushes.empty());
  EXPECT_EQ(pushes.front().area, (TRect{257, 452, 688, 453}));
  EXPECT_EQ(pushes.size(), 9502u - 475u);

  // Frame 0 closes sweep 1 and opens sweep 2, both at the corner, first picture then second.
  const std::size_t corner = pushes.size() - kFallingSweep.FrameCount();
  EXPECT_EQ(pushes[corner - 1].area, (TRect{0, 0, 500, 300}));
  EXPECT_EQ(pushes[corner].area, (TRect{0, 0, 500, 300}));
  EXPECT_EQ(pushes[corner - 1].first, ColorToPixel(kRisingQuadrants[0]));
  EXPECT_EQ(pushes[corner].first, ColorToPixel(kFallingQuadrants[0]));

  // The last frame stops 450 pixels down: three of its rows show along the bottom edge.
  EXPECT_EQ(pushes.back().area, (TRect{269, 450, 688, 453}));
  EXPECT_EQ(window_.At(269, 450), ColorToPixel(kFallingQuadrants[0]));
}

TEST_F(LeafRunTest, AMissingSecondPictureStopsTheRunAfterSweepOneWithItsDrawingKept) {
  WriteFile(kRisingSweep.picture_file, MakeBmp24(2, 2, kRisingQuadrants));
  TCanvas canvas(window_);
  try {
    PlayLeafRun(canvas, 0);
    FAIL() << "the run should stop";
  } catch (const EFOpenError& error) {
    EXPECT_EQ(error.Message(), "Impossible d'ouvrir le fichier quenla2f.bmp");
  }
  ReferencePainter reference;
  reference.PaintSweep(kRisingSweep, kRisingQuadrants);
  ExpectMatches(window_, reference);
}

TEST_F(LeafRunTest, AMissingFirstPictureStopsRightAfterTheBackground) {
  TCanvas canvas(window_);
  EXPECT_THROW(PlayLeafRun(canvas, 0), EFOpenError);
  EXPECT_TRUE(window_.pushes.empty());
  EXPECT_EQ(window_.At(5, 5), ColorToPixel(kBackgroundColor));
}

TEST_F(LeafRunTest, NoDrawingContextStopsTheRunBeforeAnything) {
  WritePictures();
  window_.FailNextAcquire();
  TCanvas canvas(window_);
  try {
    PlayLeafRun(canvas, 0);
    FAIL() << "the run should stop";
  } catch (const EWindowContextError& error) {
    EXPECT_EQ(error.Message(),
              "Erreur \u00e0 la cr\u00e9ation du contexte p\u00e9riph\u00e9rique fen\u00eatre");
  }
  EXPECT_EQ(window_.At(5, 5), ColorToPixel(kButtonFaceColor));
}

TEST_F(LeafRunTest, APictureChangedDuringARunIsReadAgainEveryFrame) {
  // A surface that rewrites the second picture after the corner frame: the change shows from the
  // next frame on.
  class SwappingWindow : public RecordingWindow {
   public:
    using RecordingWindow::RecordingWindow;
    void Present(const PixelBlock& block) override {
      RecordingWindow::Present(block);
      if (pushes.size() == 9502u - 475u - 4500u)
        WriteFile(kFallingSweep.picture_file, MakeSolidBmp24(1, 1, RGB(1, 2, 3)));
    }
  } window(kClientWidth, kClientHeight);
  WritePictures();
  TCanvas canvas(window);
  PlayLeafRun(canvas, 0);
  const std::size_t corner = window.pushes.size() - kFallingSweep.FrameCount();
  EXPECT_EQ(window.pushes[corner].first, ColorToPixel(kFallingQuadrants[0]));
  EXPECT_EQ(window.pushes[corner + 1].first, ColorToPixel(RGB(1, 2, 3)));
}

}  // namespace
