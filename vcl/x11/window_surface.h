// The drawing surface of a real X window: the canvas's pixels go straight to the window.
//
// With MIT-SHM, frames go through four shared images used in turn: the server copies one frame
// out of shared memory while the program prepares the next, and a completion event says when an
// image may be written again. Four rather than two because the server's processor keeps the
// lines it copied last in its cache, and a line it still holds must be taken back from it before
// the program writes it again; by an image's fourth frame on, most of its lines have left that
// cache. Without shared memory one plain image is enough. Every frame is sent at once (XFlush),
// never held back. The graphics context and the images live from Acquire (a run's first drawing
// call) to Release.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <array>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "vcl/surface.h"
#include "vcl/x11/display_image.h"
#include "vcl/x11/pixel_format.h"

namespace x11 {

class WindowSurface : public Surface {
 public:
  // `form_color` is what clBtnFace resolves to.
  WindowSurface(Display* display, const XVisualInfo& visual, Colormap colormap, TColor form_color);
  WindowSurface(const WindowSurface&) = delete;
  WindowSurface& operator=(const WindowSurface&) = delete;
  ~WindowSurface() override;

  // The window drawn on, once it exists, and its client area's current size.
  void AttachWindow(Window window) { window_ = window; }
  void SetClientSize(int width, int height) { client_ = TRect{0, 0, width, height}; }
  // Whether frames go through shared memory (known once a run has acquired the surface).
  bool SharesMemory() const { return shares_memory_; }
  // Refuses shared memory, so the plain put is used: for measurements and tests.
  void DisallowSharedMemory() { shared_memory_allowed_ = false; }

  TRect ClientRect() const override { return client_; }
  int DisplayBitsPerPixel() const override { return depth_; }
  TColor ResolveColor(TColor color) const override;
  void Acquire() override;
  void Release() noexcept override;
  void Fill(const TRect& area, Pixel32 pixel) override;
  PixelBlock BeginBlock(const TRect& area) override;
  void Present(const PixelBlock& block) override;

 private:
  // How pixels of this display are made.
  enum class Model { kPixel32, kDirect, kCube, kMonochrome };

  unsigned long DisplayPixel(Pixel32 pixel) const;
  void AllocateCube();
  void ShareMapColors(std::span<const std::pair<std::size_t, Pixel32>> refused,
                      std::vector<GivenColor>& given);
  void CreateImages(int width, int height);
  void ConvertInto(const DisplayImage& image, const PixelBlock& block) const;

  Display* display_;
  Visual* visual_;
  int depth_;
  Colormap colormap_;
  int map_size_;
  TColor form_color_;
  Model model_;
  DirectPixelFormat direct_;
  ColorCube cube_;
  std::vector<unsigned long> cube_allocated_;
  Window window_ = 0;
  TRect client_;
  bool shared_memory_allowed_ = true;
  bool shares_memory_ = false;

  static constexpr std::size_t kSharedImages = 4;

  GC gc_ = nullptr;
  std::array<std::unique_ptr<DisplayImage>, kSharedImages> images_;  // one, without shared memory
  std::size_t next_image_ = 0;
  DisplayImage* lent_ = nullptr;
  bool lent_scratch_ = false;
  std::vector<Pixel32> scratch_;  // the block, when the display's pixels are not Pixel32
};

}  // namespace x11
