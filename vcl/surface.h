// The one thing a backend gives the canvas: a window's client area to draw on.
//
// Drawing goes straight to the window: there is no back buffer behind the canvas. The canvas
// clips every call to ClientRect(); the surface itself keeps the child controls' areas intact
// (a real window clips its child windows), so nothing drawn ever covers a button.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>

#include "vcl/pixel_store.h"
#include "vcl/types.h"

// The deepest palette display, in bits per pixel: deeper displays take pixel values directly.
inline constexpr int kPaletteDisplayMaxBits = 8;

// A block of frame-buffer pixels lent by the surface, covering `area` (client coordinates).
// Row r of the block starts at pixels + r * stride; rows run top to bottom. `store` says how its
// pixels are best written: kStreaming for memory the display server reads next, which the
// drawing then does not read back either.
struct PixelBlock {
  Pixel32* pixels = nullptr;
  std::ptrdiff_t stride = 0;  // in pixels
  TRect area;
  PixelStore store = PixelStore::kCached;
};

class Surface {
 public:
  virtual ~Surface() = default;

  // The client area, at the origin: (0, 0, width, height).
  virtual TRect ClientRect() const = 0;
  // Depth of the display in bits per pixel; kPaletteDisplayMaxBits or fewer means a palette
  // display.
  virtual int DisplayBitsPerPixel() const = 0;
  // Resolves a system colour (clBtnFace...) to a plain one; plain colours pass unchanged.
  virtual TColor ResolveColor(TColor color) const { return color; }

  // Takes the window's drawing context. Raises EWindowContextError when none can be had.
  // Called by the canvas before its first drawing call; Release() gives it back.
  virtual void Acquire() = 0;
  virtual void Release() noexcept = 0;

  // Fills `area` (inside ClientRect) with one pixel value, at once.
  virtual void Fill(const TRect& area, Pixel32 pixel) = 0;

  // Lends a block to write `area` (inside ClientRect, not empty) into; every pixel of it must be
  // written before Present, which copies it to the window at once. One block at a time. A
  // picture's blocks are on the screen by the end of EndBlocks at the latest.
  virtual PixelBlock BeginBlock(const TRect& area) = 0;
  virtual void Present(const PixelBlock& block) = 0;
  // The most rows of `width` pixels a block should hold (at least 1). A surface whose copy to the
  // window reads the block back has a picture drawn in bands that stay in the processor's cache
  // from the canvas's writes to that copy; by default a picture is one block.
  virtual std::int32_t MaxBlockRows(std::int32_t /*width*/) const {
    return std::numeric_limits<std::int32_t>::max();
  }
  // Called once for every picture drawn, after its last block: also for one that has none (an
  // empty picture, or one wholly outside the client area). A surface that draws a picture in
  // bands may push its blocks to the screen together here, once, rather than at each Present.
  virtual void EndBlocks() {}
};
