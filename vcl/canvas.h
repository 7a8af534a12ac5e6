// TCanvas: drawing on a window's client area, straight to its surface.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "vcl/bitmap.h"
#include "vcl/surface.h"
#include "vcl/types.h"

// The fill of Rectangle. Always solid.
struct TBrush {
  TColor Color = clWhite;
};

// The outline of Rectangle: one pixel wide, solid, plain copy. The program never changes it.
struct TPen {
  TColor Color = clBlack;
};

class TCanvas {
 public:
  explicit TCanvas(Surface& surface) : surface_(surface) {}
  TCanvas(const TCanvas&) = delete;
  TCanvas& operator=(const TCanvas&) = delete;
  ~TCanvas() { ReleaseHandle(); }

  TBrush Brush;
  TPen Pen;

  // Fills x1..x2-1 by y1..y2-1 with the brush, then outlines that area with the pen.
  void Rectangle(int x1, int y1, int x2, int y2);
  // Copies the whole picture onto exactly `rect`, scaling width and height independently.
  // Nearest-neighbour (rows and columns dropped or repeated) on displays deeper than 8 bits;
  // averaging on a display of 8 bits or fewer when the picture is deeper than the display.
  // An empty picture draws nothing.
  void StretchDraw(const TRect& rect, const TBitmap& picture);

  // Whether the window's drawing context is held: from the first drawing call until
  // ReleaseHandle, which the form calls when an event handler returns.
  bool HandleAllocated() const { return acquired_; }
  void ReleaseHandle() noexcept;

 private:
  void RequireHandle();
  void FillClipped(const TRect& area, Pixel32 pixel);
  void StretchNearest(const TRect& rect, const TRect& clip, const TBitmap& picture);
  void StretchAveraged(const TRect& rect, const TRect& clip, const TBitmap& picture);

  Surface& surface_;
  bool acquired_ = false;
  // Scratch kept between calls so that a frame allocates nothing.
  std::vector<std::int32_t> columns_;
  std::vector<Pixel32> row_;
  std::vector<std::pair<std::int32_t, std::int32_t>> spans_;
};
