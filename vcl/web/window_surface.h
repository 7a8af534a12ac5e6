// The drawing surface of the page's window: the client area is a <canvas>.
//
// A browser paints only between tasks, and the run plays inside one click. So the surface keeps
// the client area's pixels in memory and, every few milliseconds of the run, at the end of a
// picture (drawn or wholly outside the window), yields to the browser for one task: the browser
// handles input then, and paints if a display refresh is due (the page's Browser, web_window.h).
// The run never waits for a refresh, so it lasts as long at any refresh rate. At the first yield
// after a refresh, the surface turns the region drawn since the canvas last had pixels into the
// canvas's byte order and hands it over (putImageData), for the next refresh to show: the
// desktop shows every frame at once, the page once a refresh, so a region drawn over many times
// is converted once. The button's rectangle is kept out of every drawing, as a window clips its
// child window.
#pragma once

#include <cstdint>
#include <vector>

#include "vcl/surface.h"

namespace web {

// What the surface asks of the browser: the page's (web_window.h), or a test's.
class Browser {
 public:
  virtual ~Browser() = default;
  // The time in milliseconds, as performance.now() gives it.
  virtual double Now() = 0;
  // Copies `area` of the client pixels (R, G, B, A bytes, `width` by `height`) to the canvas,
  // which the browser shows at its next display refresh.
  virtual void PutCanvasPixels(const std::uint32_t* rgba, int width, int height,
                               const TRect& area) = 0;
  // Whether a display refresh has come since the canvas last had pixels (true before it ever
  // had): until one comes, what it was given is not shown yet, and newer pixels can wait.
  virtual bool Refreshed() = 0;
  // Lets the browser handle input, and paint if a display refresh is due, then resumes in a
  // task of its own: it waits for the browser's queue of tasks, never for a refresh.
  virtual void YieldToBrowser() = 0;
};

// What the yields of one event handler cost: how many, and the time spent away in them.
struct YieldCount {
  int yields = 0;
  double away_ms = 0;
  int pictures = 0;  // pictures drawn (a frame each), those outside the window too
  int presents = 0;  // times the canvas was given pixels
};

class WindowSurface : public Surface {
 public:
  // The run's time between two yields, from when the last one resumed: well under the shortest
  // refresh displays have (8.3 ms at 120 Hz), so that every refresh finds new pixels and the
  // click's own paint comes at once, and each task of the run is short. A yield that finds the
  // browser with nothing to do costs a small part of it.
  static constexpr double kYieldIntervalMs = 5.0;

  WindowSurface(Browser& browser, int client_width, int client_height, TColor form_color);

  // A child control's area (client coordinates); drawing leaves it untouched.
  void AddChild(const TRect& area) { children_.push_back(area); }
  // Hands the canvas whatever was drawn and not yet shown.
  void PresentPending();
  // The yields counted since the last call, which starts a new count.
  YieldCount TakeYieldCount();

  TRect ClientRect() const override { return TRect{0, 0, width_, height_}; }
  int DisplayBitsPerPixel() const override { return kCanvasBits; }
  TColor ResolveColor(TColor color) const override;
  void Acquire() override {}
  void Release() noexcept override;
  void Fill(const TRect& area, Pixel32 pixel) override;
  PixelBlock BeginBlock(const TRect& area) override;
  void Present(const PixelBlock& block) override;
  void EndBlocks() override;

 private:
  static constexpr int kCanvasBits = 32;

  void MarkDrawn(const TRect& area);
  // Yields to the browser when kYieldIntervalMs have passed since the last yield resumed.
  void YieldWhenDue();

  Browser& browser_;
  int width_;
  int height_;
  std::vector<Pixel32> pixels_;  // the client area, row by row
  // The canvas's pixels: bytes R, G, B, A in memory.
  std::vector<std::uint32_t> rgba_;
  std::vector<TRect> children_;
  std::vector<Pixel32> block_;
  bool direct_ = false;  // the lent block is pixels_ itself
  TRect drawn_;          // drawn since the last present; empty when nothing is
  double resumed_ms_;    // when the last yield resumed (performance.now())
  YieldCount count_;
};

}  // namespace web
