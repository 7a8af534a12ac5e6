// The drawing surface of the page's window: the client area is a <canvas>.
//
// A browser paints only between tasks, and the run plays inside one click. So the surface keeps
// the client area's pixels in memory, and at most once a display refresh turns the region drawn
// since the last time into the canvas's byte order, hands it to the browser (putImageData) and
// yields to it until the next refresh (the page's Browser, web_window.h). Between those moments the
// drawing stays in memory: the desktop shows every frame at once, the page at its refresh, so a
// region drawn over many times is converted once. The button's rectangle is kept out of every
// drawing, as a window clips its child window.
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
  // Copies `area` of the client pixels (R, G, B, A bytes, `width` by `height`) to the canvas.
  virtual void PutCanvasPixels(const std::uint32_t* rgba, int width, int height,
                               const TRect& area) = 0;
  // Lets the browser paint and handle input until its next display refresh, and returns that
  // refresh's time.
  virtual double YieldToBrowser() = 0;
};

// What the yields of one event handler cost: how many, and the time spent away in them.
struct YieldCount {
  int yields = 0;
  double away_ms = 0;
  int pictures = 0;  // pictures drawn (a frame each)
};

class WindowSurface : public Surface {
 public:
  // The time between two yields, from the display refresh the last one resumed on: a 60 Hz
  // display's refresh (16.7 ms) and some 3 ms more, so that by the yield the next refresh has
  // come and its callback (asked for as the run resumed) has reached the page's thread, and is
  // called at once; a yield before that waits for it.
  static constexpr double kYieldIntervalMs = 20.0;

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
  // Yields to the browser when a display refresh has passed since the last yield.
  void YieldWhenDue();

  Browser& browser_;
  int width_;
  int height_;
  std::vector<Pixel32> pixels_;  // the client area, row by row
  // The canvas's pixels: bytes R, G, B, A in memory.
  std::vector<std::uint32_t> rgba_;
  std::vector<TRect> children_;
  std::vector<Pixel32> block_;
  bool direct_ = false;   // the lent block is pixels_ itself
  TRect drawn_;           // drawn since the last present; empty when nothing is
  double last_yield_ms_;  // the refresh the last yield resumed on (performance.now())
  YieldCount count_;
};

}  // namespace web
