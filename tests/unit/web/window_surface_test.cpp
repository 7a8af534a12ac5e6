// The web window's surface over a recording browser: what reaches the canvas, in its byte
// order, never under the button, when the surface yields (frames that draw nothing included)
// and when it hands the canvas its pixels.
#include "vcl/web/window_surface.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/bmp_writer.h"
#include "vcl/canvas.h"

namespace {

constexpr int kWidth = 40;
constexpr int kHeight = 30;
constexpr TRect kButton{5, 5, 15, 12};
constexpr double kAwayInAYield = 3.0;  // what each yield costs on the browser's clock

// The canvas's bytes R, G, B, A as the little-endian word the surface hands over.
constexpr std::uint32_t Rgba(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return std::uint32_t{r} | std::uint32_t{g} << 8 | std::uint32_t{b} << 16 | 0xFF000000u;
}

// Keeps every put (its area and the canvas as it stands after it) and every yield; its clock
// is what the test sets, each yield takes kAwayInAYield of it, and a display refresh comes
// during a yield when the test says so.
class RecordingBrowser final : public web::Browser {
 public:
  struct Put {
    TRect area;
    std::vector<std::uint32_t> canvas;
  };

  double Now() override { return now; }
  void PutCanvasPixels(const std::uint32_t* rgba, int width, int height,
                       const TRect& area) override {
    if (canvas.empty()) canvas.assign(static_cast<std::size_t>(width) * height, 0);
    for (int y = area.Top; y < area.Bottom; ++y)
      for (int x = area.Left; x < area.Right; ++x)
        canvas[static_cast<std::size_t>(y) * width + x] = rgba[y * width + x];
    puts.push_back(Put{area, canvas});
    refreshed = false;
  }
  bool Refreshed() override { return refreshed; }
  void YieldToBrowser() override {
    ++yields;
    puts_at_yield.push_back(puts.size());
    now += kAwayInAYield;
    if (refresh_in_yield) refreshed = true;
  }

  std::uint32_t At(int x, int y) const { return canvas[static_cast<std::size_t>(y) * kWidth + x]; }

  double now = 0;
  bool refreshed = true;
  bool refresh_in_yield = true;
  int yields = 0;
  std::vector<Put> puts;
  std::vector<std::size_t> puts_at_yield;  // how many puts had come by each yield
  std::vector<std::uint32_t> canvas;
};

// Draws `area` as a picture's one block of `pixel`.
void DrawBlock(web::WindowSurface& surface, const TRect& area, Pixel32 pixel) {
  PixelBlock block = surface.BeginBlock(area);
  for (int y = 0; y < area.Height(); ++y)
    for (int x = 0; x < area.Width(); ++x) block.pixels[y * block.stride + x] = pixel;
  surface.Present(block);
  surface.EndBlocks();
}

// A window as it first shows, the form colour on its canvas, with nothing counted yet.
struct ShownWindow {
  ShownWindow() {
    surface.PresentPending();
    browser.puts.clear();
    surface.TakeYieldCount();
  }
  RecordingBrowser browser;
  web::WindowSurface surface{browser, kWidth, kHeight, clBtnFace};
};

TEST(WebWindowSurface, TheCanvasGetsTheDrawnRegionInItsByteOrderAndNeverTheButton) {
  RecordingBrowser browser;
  web::WindowSurface surface(browser, kWidth, kHeight, clBtnFace);
  surface.AddChild(kButton);
  surface.PresentPending();  // the window as it shows: the form colour
  ASSERT_EQ(browser.puts.size(), 1u);
  EXPECT_EQ(browser.puts[0].area, (TRect{0, 0, kWidth, kHeight}));
  const std::uint32_t face = Rgba(240, 240, 240);
  EXPECT_EQ(browser.At(0, 0), face);

  surface.Fill(TRect{0, 0, kWidth, kHeight}, ColorToPixel(RGB(23, 230, 230)));
  // A block over the button is drawn around it; one beside it in place.
  DrawBlock(surface, TRect{0, 0, 20, 20}, 0x00C82828u);    // red 200, green 40, blue 40
  DrawBlock(surface, TRect{25, 20, 35, 28}, 0x000000FFu);  // blue
  surface.PresentPending();
  ASSERT_EQ(browser.puts.size(), 2u);
  EXPECT_EQ(browser.puts[1].area, (TRect{0, 0, kWidth, kHeight}));
  struct Case {
    int x, y;
    std::uint32_t expected;
  };
  for (const Case& c :
       {Case{kButton.Left, kButton.Top, face}, Case{14, 11, face}, Case{4, 5, Rgba(200, 40, 40)},
        Case{15, 11, Rgba(200, 40, 40)}, Case{19, 19, Rgba(200, 40, 40)},
        Case{25, 20, Rgba(0, 0, 255)}, Case{34, 27, Rgba(0, 0, 255)},
        Case{39, 0, Rgba(23, 230, 230)}, Case{24, 29, Rgba(23, 230, 230)}})
    EXPECT_EQ(browser.At(c.x, c.y), c.expected) << c.x << "," << c.y;

  // Only what was drawn since goes over; nothing drawn, nothing put.
  DrawBlock(surface, TRect{30, 2, 33, 4}, 0x00FFFFFFu);
  surface.PresentPending();
  ASSERT_EQ(browser.puts.size(), 3u);
  EXPECT_EQ(browser.puts[2].area, (TRect{30, 2, 33, 4}));
  surface.PresentPending();
  EXPECT_EQ(browser.puts.size(), 3u);
}

TEST(WebWindowSurface, YieldsEveryIntervalFromWhenTheLastYieldResumedShowingTheDrawingFirst) {
  ShownWindow window;
  RecordingBrowser& browser = window.browser;
  web::WindowSurface& surface = window.surface;
  browser.refreshed = true;  // the form colour shown

  struct Step {
    double now;         // when a picture is drawn
    int yields_so_far;  // after it
  };
  // The interval runs from when the last yield came back (each is kAwayInAYield away): not from
  // when it was asked, and never waiting for a refresh.
  constexpr double kInterval = web::WindowSurface::kYieldIntervalMs;
  constexpr double kBack = kInterval + kAwayInAYield;  // the first yield's return
  for (const Step& step :
       {Step{kInterval - 0.1, 0}, Step{kInterval, 1}, Step{kBack + kInterval - 0.1, 1},
        Step{kBack + kInterval, 2}, Step{2 * kBack + kInterval - 0.1, 2},
        Step{2 * kBack + kInterval + 4, 3}}) {
    browser.now = step.now;
    DrawBlock(surface, TRect{1, 1, 3, 3}, 0x00123456u);
    EXPECT_EQ(browser.yields, step.yields_so_far) << "at " << step.now;
  }
  // A refresh came in each yield: each yield came after the canvas had what was drawn before it.
  ASSERT_EQ(browser.puts_at_yield, (std::vector<std::size_t>{1, 2, 3}));
  const web::YieldCount count = surface.TakeYieldCount();
  EXPECT_EQ(count.yields, 3);
  EXPECT_EQ(count.pictures, 6);
  EXPECT_EQ(count.presents, 3);
  EXPECT_DOUBLE_EQ(count.away_ms, 3 * kAwayInAYield);
  EXPECT_EQ(surface.TakeYieldCount().yields, 0);

  // A fill yields as a picture does.
  browser.now += kInterval;
  surface.Fill(TRect{0, 0, 2, 2}, 0);
  EXPECT_EQ(browser.yields, 4);
}

TEST(WebWindowSurface, TheCanvasGetsPixelsOnceARefreshHasShownTheLastOnesAndAllAtTheEnd) {
  ShownWindow window;
  RecordingBrowser& browser = window.browser;
  web::WindowSurface& surface = window.surface;
  browser.refresh_in_yield = false;
  constexpr double kInterval = web::WindowSurface::kYieldIntervalMs;
  // No refresh yet since the form colour went over: yields go on, the drawing waits.
  for (int frame = 0; frame < 4; ++frame) {
    browser.now += kInterval;
    DrawBlock(surface, TRect{frame, 0, frame + 1, 1}, 0x00FFFFFFu);
  }
  EXPECT_EQ(browser.yields, 4);
  EXPECT_TRUE(browser.puts.empty());
  // A refresh shows it: the next yield hands over all that was drawn meanwhile, once.
  browser.refreshed = true;
  browser.now += kInterval;
  DrawBlock(surface, TRect{4, 0, 5, 1}, 0x00FFFFFFu);
  ASSERT_EQ(browser.puts.size(), 1u);
  EXPECT_EQ(browser.puts[0].area, (TRect{0, 0, 5, 1}));
  EXPECT_EQ(browser.yields, 5);
  // Drawn since and not yet shown, with no refresh come: the end of the handler puts it anyway.
  DrawBlock(surface, TRect{9, 9, 10, 10}, 0x00FFFFFFu);
  surface.PresentPending();
  ASSERT_EQ(browser.puts.size(), 2u);
  EXPECT_EQ(browser.puts[1].area, (TRect{9, 9, 10, 10}));
  EXPECT_EQ(surface.TakeYieldCount().presents, 2);
}

TEST(WebWindowSurface, FramesThatDrawNothingYieldAsTheOthersDo) {
  TBitmap picture;
  picture.LoadFromMemory(MakeSolidBmp24(4, 3, RGB(200, 40, 40)));
  const TBitmap empty;
  struct Case {
    std::string what;
    TRect rect;
    const TBitmap* drawn;
  };
  for (const Case& c : {Case{"below the window", {0, kHeight, 20, kHeight + 9}, &picture},
                        Case{"right of it", {kWidth + 5, 0, kWidth + 25, 9}, &picture},
                        Case{"above and left of it", {-30, -20, -1, -1}, &picture},
                        Case{"an empty rectangle", {10, 10, 10, 20}, &picture},
                        Case{"an empty picture", {0, 0, 20, 9}, &empty}}) {
    SCOPED_TRACE(c.what);
    ShownWindow window;
    RecordingBrowser& browser = window.browser;
    web::WindowSurface& surface = window.surface;
    TCanvas canvas(surface);
    constexpr int kFrames = 5;
    for (int frame = 0; frame < kFrames; ++frame) {
      browser.now += web::WindowSurface::kYieldIntervalMs + kAwayInAYield;
      canvas.StretchDraw(c.rect, *c.drawn);
    }
    EXPECT_EQ(browser.yields, kFrames);
    EXPECT_TRUE(browser.puts.empty());  // nothing drawn, nothing to hand over
    EXPECT_EQ(surface.TakeYieldCount().pictures, kFrames);
  }
}

}  // namespace
