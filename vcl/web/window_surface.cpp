/*
 * Keeps the client area in memory and passes it to the browser in batches. Fill and Present write
 * into pixels_, skipping the children, and widen drawn_, the one rectangle that covers what the
 * canvas has not been given. Fill and EndBlocks then check the clock and may yield; PresentPending
 * converts drawn_ into rgba_, hands it over and empties it. BeginBlock and Present must come in
 * pairs, since direct_ remembers how the latest block was lent.
 */
#include "vcl/web/window_surface.h"

#include <algorithm>

namespace web {

namespace {

// Full alpha, without which the canvas would show the pixel as transparent: 0x00112233 becomes
// 0xFF332211, the bytes 11 22 33 FF.
constexpr std::uint32_t kOpaque = 0xFF000000u;

// A frame-buffer pixel (0x00RRGGBB) as the canvas holds it: the bytes R, G, B, A, which on
// WebAssembly's little-endian memory is TColor's 0x00BBGGRR, opaque.
constexpr std::uint32_t CanvasPixel(Pixel32 pixel) { return PixelToColor(pixel) | kOpaque; }

// The smallest rectangle holding both; an empty one adds nothing.
TRect Union(const TRect& a, const TRect& b) {
  if (a.IsEmpty()) return b;
  if (b.IsEmpty()) return a;
  return TRect{std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
               std::max(a.Bottom, b.Bottom)};
}

// Calls `segment(left, right)` for each part of row y's [left, right) that no child covers.
template <class Segment>
void VisibleSegments(const std::vector<TRect>& children, std::size_t from, int y, int left,
                     int right, const Segment& segment) {
  for (std::size_t i = from; i < children.size(); ++i) {
    const TRect& child = children[i];
    if (y < child.Top || y >= child.Bottom || child.Right <= left || child.Left >= right) continue;
    // Splits the row around the child: [0, 100) with a child over [40, 60) leaves [0, 40) and [60,
    // 100). The search goes on from i + 1 because the earlier children miss the whole range, and
    // so both parts of it.
    if (child.Left > left) VisibleSegments(children, i + 1, y, left, child.Left, segment);
    if (child.Right < right) VisibleSegments(children, i + 1, y, child.Right, right, segment);
    return;
  }
  if (left < right) segment(left, right);
}

}  // namespace

// The members' order matters: ClientRect() and the size of rgba_ need width_, height_ and pixels_
// set first. Starting drawn_ at the full client area makes the first present show the bare form.
WindowSurface::WindowSurface(Browser& browser, int client_width, int client_height,
                             TColor form_color)
    : browser_(browser),
      width_(client_width),
      height_(client_height),
      pixels_(static_cast<std::size_t>(client_width) * client_height,
              ColorToPixel(ResolveColor(form_color))),
      rgba_(pixels_.size()),
      drawn_(ClientRect()),
      resumed_ms_(browser.Now()) {}

TColor WindowSurface::ResolveColor(TColor color) const {
  if (color == clBtnFace) return kButtonFaceColor;
  if (color == clWindowText) return clBlack;
  return color & kRgbMask;
}

void WindowSurface::Release() noexcept { PresentPending(); }

void WindowSurface::MarkDrawn(const TRect& area) { drawn_ = Union(drawn_, area); }

void WindowSurface::Fill(const TRect& area, Pixel32 pixel) {
  const TRect clipped = Intersect(area, ClientRect());
  if (clipped.IsEmpty()) return;
  for (int y = clipped.Top; y < clipped.Bottom; ++y) {
    Pixel32* row = pixels_.data() + static_cast<std::size_t>(y) * width_;
    VisibleSegments(
        children_, 0, y, clipped.Left, clipped.Right,
        [row, pixel](int left, int right) { std::fill(row + left, row + right, pixel); });
  }
  MarkDrawn(clipped);
  YieldWhenDue();
}

PixelBlock WindowSurface::BeginBlock(const TRect& area) {
  // A block that touches no child needs no copy. A single overlapping child sends it through
  // block_, because the writer fills the whole rectangle.
  direct_ = std::none_of(children_.begin(), children_.end(),
                         [&area](const TRect& child) { return !Intersect(child, area).IsEmpty(); });
  if (direct_) {
    // Nothing to keep out: the block is the client area's own memory, written in place.
    return PixelBlock{&pixels_[static_cast<std::size_t>(area.Top) * width_ + area.Left], width_,
                      area};
  }
  // Pixels left from an earlier block may remain here, so the writer has to cover the whole area.
  block_.resize(static_cast<std::size_t>(area.Width()) * area.Height());
  return PixelBlock{block_.data(), area.Width(), area};
}

void WindowSurface::Present(const PixelBlock& block) {
  const TRect clipped = Intersect(block.area, ClientRect());
  if (!direct_) {
    for (int y = clipped.Top; y < clipped.Bottom; ++y) {
      // Shifted back by the area's left edge so that client x indexes it directly: with Left at
      // 10, x = 12 reads the block's column 2.
      const Pixel32* from = block.pixels + (y - block.area.Top) * block.stride - block.area.Left;
      Pixel32* row = pixels_.data() + static_cast<std::size_t>(y) * width_;
      VisibleSegments(
          children_, 0, y, clipped.Left, clipped.Right,
          [from, row](int left, int right) { std::copy(from + left, from + right, row + left); });
    }
  }
  MarkDrawn(clipped);
}

void WindowSurface::EndBlocks() {
  ++count_.pictures;
  // Yielding here rather than in Present keeps the browser from running between two blocks of one
  // picture.
  YieldWhenDue();
}

void WindowSurface::PresentPending() {
  if (drawn_.IsEmpty()) return;
  // The button's pixels are never drawn: they keep the form colour here too.
  for (int y = drawn_.Top; y < drawn_.Bottom; ++y) {
    // Both buffers share one layout, so the same offsets serve for reading and writing.
    const std::size_t row = static_cast<std::size_t>(y) * width_;
    std::transform(pixels_.begin() + row + drawn_.Left, pixels_.begin() + row + drawn_.Right,
                   rgba_.begin() + row + drawn_.Left, CanvasPixel);
  }
  browser_.PutCanvasPixels(rgba_.data(), width_, height_, drawn_);
  ++count_.presents;
  drawn_ = TRect{};
}

void WindowSurface::YieldWhenDue() {
  const double now = browser_.Now();
  if (now - resumed_ms_ < kYieldIntervalMs) return;
  // Before a refresh has come, drawn_ just keeps growing and a later present converts it once; the
  // yield happens either way.
  if (browser_.Refreshed()) PresentPending();
  browser_.YieldToBrowser();
  // The clock is read again so that time away does not count towards the next interval. Resumed at
  // 100, due at 105 and back at 107, it adds 2 ms to away_ms and is next due at 112.
  resumed_ms_ = browser_.Now();
  ++count_.yields;
  count_.away_ms += resumed_ms_ - now;
}

YieldCount WindowSurface::TakeYieldCount() {
  const YieldCount taken = count_;
  count_ = YieldCount{};
  return taken;
}

}  // namespace web
