// The client area of a Win32 window as the canvas's drawing surface.
//
// The window's device context is taken at Acquire and kept until Release. Fills go straight to it;
// picture blocks are written into a 32-bit top-down DIB section's memory and copied 1:1 onto the
// window, so the window shows exactly the pixels the canvas computed (the canvas does the stretch).
#pragma once

#include <optional>

#include "vcl/surface.h"
#include "vcl/win32/gdi_handles.h"
#include "vcl/win32/windows_api.h"

namespace win32 {

class WindowSurface : public Surface {
 public:
  explicit WindowSurface(HWND window) : window_(window) {}
  WindowSurface(const WindowSurface&) = delete;
  WindowSurface& operator=(const WindowSurface&) = delete;
  ~WindowSurface() override { Release(); }

  TRect ClientRect() const override;
  int DisplayBitsPerPixel() const override;
  TColor ResolveColor(TColor color) const override;
  void Acquire() override;
  void Release() noexcept override;
  void Fill(const TRect& area, Pixel32 pixel) override;
  PixelBlock BeginBlock(const TRect& area) override;
  void Present(const PixelBlock& block) override;
  std::int32_t MaxBlockRows(std::int32_t width) const override;
  void EndBlocks() override;

  bool Acquired() const { return static_cast<bool>(dc_); }

 private:
  // The picture side of the copy: a DIB section selected into a memory DC, at least w by h.
  struct Staging {
    GdiObject<HBITMAP> bitmap;
    MemoryDC dc;
    HGDIOBJ original = nullptr;  // the memory DC's own bitmap, put back before deleting
    Pixel32* bits = nullptr;
    int width = 0;
    int height = 0;
  };
  void EnsureStaging(int width, int height);
  // Whether blocks are lent with packed rows (a true-colour display) rather than at the staging
  // bitmap's width (a palette display, whose copy averages from the bitmap's device context).
  bool PacksRows() const;
  void DropStaging() noexcept;

  HWND window_;
  WindowDC dc_;
  int display_bits_ = 0;
  Staging staging_;
  bool unflushed_ = false;  // blocks copied since GDI was last flushed
};

}  // namespace win32
