// The canvas on an off-screen window: rectangles, the stretch's sampling at every scale and cut,
// palette displays, drawing in bands, child controls left uncovered, the drawing context held.
#include "vcl/canvas.h"

#include <gtest/gtest.h>

#include "tests/support/bmp_writer.h"
#include "vcl/offscreen/offscreen_window.h"

namespace {

constexpr TColor kForm = kButtonFaceColor;
const Pixel32 kFormPixel = ColorToPixel(kForm);

TBitmap Picture(int width, int height, const std::vector<TColor>& pixels) {
  TBitmap picture;
  picture.LoadFromMemory(MakeBmp24(width, height, pixels));
  return picture;
}

TEST(Canvas, RectangleFillsWithTheBrushAndOutlinesInBlackClippedToTheClientArea) {
  offscreen::OffscreenWindow window(20, 10, kForm);
  TCanvas canvas(window);
  canvas.Brush.Color = RGB(23, 230, 230);
  canvas.Rectangle(2, 3, 8, 7);  // covers columns 2..7, rows 3..6
  const Pixel32 fill = ColorToPixel(RGB(23, 230, 230)), line = 0;
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 20; ++x) {
      const bool inside = x >= 2 && x < 8 && y >= 3 && y < 7;
      const bool edge = inside && (x == 2 || x == 7 || y == 3 || y == 6);
      const Pixel32 expected = !inside ? kFormPixel : edge ? line : fill;
      ASSERT_EQ(window.At(x, y), expected) << x << ", " << y;
    }
  }
  // Larger than the window: only the top and left lines show, the rest is fill.
  canvas.Rectangle(0, 0, 1024, 768);
  EXPECT_EQ(window.At(0, 5), line);
  EXPECT_EQ(window.At(5, 0), line);
  EXPECT_EQ(window.At(19, 9), fill);
}

TEST(Canvas, DrawingNeverCoversAChildControl) {
  offscreen::OffscreenWindow window(20, 10, kForm);
  window.AddChild({4, 2, 9, 6});
  TCanvas canvas(window);
  canvas.Brush.Color = clWhite;
  canvas.Rectangle(0, 0, 20, 10);
  canvas.StretchDraw({0, 0, 20, 10}, Picture(1, 1, {RGB(9, 8, 7)}));
  EXPECT_EQ(window.At(5, 3), kFormPixel);
  EXPECT_EQ(window.At(3, 3), ColorToPixel(RGB(9, 8, 7)));
}

TEST(Canvas, StretchDrawRepeatsAndDropsRowsAndColumnsNeverAveraging) {
  // A 4 by 2 picture of distinct colours onto 8 by 1 (columns doubled, one row dropped) and
  // onto 2 by 4 (columns dropped, rows doubled). Each destination pixel takes the source pixel
  // under its centre.
  std::vector<TColor> colors;
  for (int k = 0; k < 8; ++k) colors.push_back(RGB(static_cast<std::uint8_t>(10 * k), 0, 0));
  const TBitmap picture = Picture(4, 2, colors);
  offscreen::OffscreenWindow window(16, 8, kForm);
  TCanvas canvas(window);
  canvas.StretchDraw({0, 0, 8, 1}, picture);
  for (int x = 0; x < 8; ++x) EXPECT_EQ(window.At(x, 0), ColorToPixel(colors[4 + x / 2])) << x;
  canvas.StretchDraw({10, 2, 12, 6}, picture);
  for (int y = 0; y < 4; ++y) {
    const int row = y / 2;
    EXPECT_EQ(window.At(10, 2 + y), ColorToPixel(colors[row * 4 + 1])) << y;
    EXPECT_EQ(window.At(11, 2 + y), ColorToPixel(colors[row * 4 + 3])) << y;
  }
}

TEST(Canvas, EachPixelSamplesTheSourceUnderItsCentreAtEveryScale) {
  // Columns whose index, times the picture's width, passes 32 bits (a 70,000-pixel row over
  // 100,000 pixels, seen at its right end) take the same rule as small ones.
  struct Case {
    int src_width;
    TRect rect;
  };
  const Case cases[] = {{7, {0, 0, 10, 1}}, {70'000, {-99'990, 0, 10, 1}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.src_width);
    std::vector<TColor> colors;
    for (int x = 0; x < c.src_width; ++x)
      colors.push_back(RGB(static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(x >> 8),
                           static_cast<std::uint8_t>(x >> 16)));
    const TBitmap picture = Picture(c.src_width, 1, colors);
    offscreen::OffscreenWindow window(10, 1, kForm);
    TCanvas canvas(window);
    canvas.StretchDraw(c.rect, picture);
    const std::int64_t dst = c.rect.Width();
    for (int x = 0; x < 10; ++x) {
      const std::int64_t d = x - c.rect.Left;
      const auto source = static_cast<std::size_t>((2 * d + 1) * c.src_width / (2 * dst));
      EXPECT_EQ(window.At(x, 0), ColorToPixel(colors[source])) << x;
    }
  }
}

TEST(Canvas, StretchDrawMapsTheWholePictureEvenWhenTheRectangleIsCut) {
  // Half the rectangle lies left of the client area: the visible half shows the picture's right
  // half, not a squeezed whole.
  const TBitmap picture = Picture(2, 1, {RGB(1, 1, 1), RGB(2, 2, 2)});
  offscreen::OffscreenWindow window(10, 2, kForm);
  TCanvas canvas(window);
  canvas.StretchDraw({-10, 0, 10, 2}, picture);
  for (int x = 0; x < 10; ++x) EXPECT_EQ(window.At(x, 1), ColorToPixel(RGB(2, 2, 2))) << x;
  // Entirely outside: nothing is drawn, nothing fails.
  canvas.StretchDraw({500, 500, 1000, 800}, picture);
  EXPECT_EQ(window.PresentCount(), 1);
}

TEST(Canvas, AnEmptyPictureDrawsNothingAndASinglePixelFillsTheRectangle) {
  offscreen::OffscreenWindow window(6, 6, kForm);
  TCanvas canvas(window);
  canvas.StretchDraw({0, 0, 6, 6}, TBitmap());
  EXPECT_EQ(window.At(3, 3), kFormPixel);
  canvas.StretchDraw({1, 1, 5, 5}, Picture(1, 1, {RGB(200, 100, 50)}));
  EXPECT_EQ(window.At(1, 1), ColorToPixel(RGB(200, 100, 50)));
  EXPECT_EQ(window.At(4, 4), ColorToPixel(RGB(200, 100, 50)));
  EXPECT_EQ(window.At(5, 5), kFormPixel);
}

TEST(Canvas, OnAPaletteDisplayADeeperPictureIsAveraged) {
  // Two columns, black and white, squeezed into one: averaged to grey on an 8-bit display,
  // one of them kept on a true-colour one.
  const TBitmap picture = Picture(2, 1, {clBlack, RGB(200, 100, 50)});
  offscreen::OffscreenWindow palette(1, 1, kForm, 8), true_color(1, 1, kForm, 32);
  TCanvas on_palette(palette), on_true_color(true_color);
  on_palette.StretchDraw({0, 0, 1, 1}, picture);
  on_true_color.StretchDraw({0, 0, 1, 1}, picture);
  EXPECT_EQ(palette.At(0, 0), ColorToPixel(RGB(100, 50, 25)));
  EXPECT_EQ(true_color.At(0, 0), ColorToPixel(RGB(200, 100, 50)));
}

TEST(Canvas, OnAPaletteDisplayEachPixelAveragesTheBoxUnderItAndAnUnscaledPictureIsCopied) {
  const TBitmap picture =
      Picture(4, 1, {RGB(0, 0, 0), RGB(100, 0, 0), RGB(0, 50, 0), RGB(0, 150, 6)});
  offscreen::OffscreenWindow window(8, 2, kForm, 8);
  TCanvas canvas(window);
  canvas.StretchDraw({0, 0, 2, 1}, picture);
  EXPECT_EQ(window.At(0, 0), ColorToPixel(RGB(50, 0, 0)));
  EXPECT_EQ(window.At(1, 0), ColorToPixel(RGB(0, 100, 3)));
  canvas.StretchDraw({4, 1, 8, 2}, picture);
  for (int x = 0; x < 4; ++x) EXPECT_EQ(window.At(4 + x, 1), ColorToPixel(picture.Pixel(x, 0)));
}

TEST(Canvas, APictureDrawnInBandsShowsExactlyWhatOneBlockShows) {
  // A picture of distinct colours, enlarged (rows repeated across band edges), reduced, and cut
  // at every edge of the client area, beside a child control.
  std::vector<TColor> colors;
  for (int k = 0; k < 35; ++k)
    colors.push_back(RGB(static_cast<std::uint8_t>(7 * k), static_cast<std::uint8_t>(255 - k), 9));
  const TBitmap picture = Picture(5, 7, colors);
  const TRect frames[] = {{0, 0, 13, 17}, {2, 3, 5, 6}, {-4, -3, 10, 12}, {6, 9, 20, 25}};
  offscreen::OffscreenWindow whole(16, 14, kForm);
  whole.AddChild({3, 3, 6, 5});
  TCanvas on_whole(whole);
  for (const TRect& frame : frames) on_whole.StretchDraw(frame, picture);
  ASSERT_EQ(whole.PresentCount(), 4);

  for (const std::int32_t band : {1, 2, 5, 7, 64}) {
    SCOPED_TRACE(band);
    offscreen::OffscreenWindow banded(16, 14, kForm);
    banded.AddChild({3, 3, 6, 5});
    banded.LimitBlockRows(band);
    TCanvas on_banded(banded);
    int bands = 0;
    for (const TRect& frame : frames) {
      on_banded.StretchDraw(frame, picture);
      const int rows = Intersect(frame, banded.ClientRect()).Height();
      bands += (rows + band - 1) / band;
    }
    EXPECT_EQ(banded.Pixels(), whole.Pixels());
    EXPECT_EQ(banded.PresentCount(), bands);
    EXPECT_LE(banded.TallestBlock(), band);
    EXPECT_EQ(banded.EndBlocksCount(), 4);  // once a picture, after its last band
  }
}

TEST(Canvas, TheDrawingContextIsTakenAtTheFirstCallAndHeldUntilReleased) {
  offscreen::OffscreenWindow window(4, 4, kForm);
  TCanvas canvas(window);
  EXPECT_FALSE(canvas.HandleAllocated());
  canvas.Rectangle(0, 0, 2, 2);
  canvas.StretchDraw({0, 0, 2, 2}, Picture(1, 1, {clWhite}));
  EXPECT_TRUE(window.Acquired());
  EXPECT_EQ(window.AcquireCount(), 1);
  canvas.ReleaseHandle();
  EXPECT_FALSE(window.Acquired());
}

}  // namespace
