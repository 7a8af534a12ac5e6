/*
 * Keeps a client area as one row-major pixel array and draws into it around the child areas. Fill
 * writes at once; a picture goes through BeginBlock, which lends either that array or a scratch
 * buffer, and then Present, which copies back only the scratch buffer. BeginBlock records its
 * choice in direct_ for Present to read, so a block must be presented before the next one is lent.
 */
#include "vcl/offscreen/offscreen_window.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "vcl/exception.h"

namespace offscreen {

namespace {

// The colours the off-screen window gives the system colours: a light desktop.
constexpr TColor kOffscreenWindowText = clBlack;

}  // namespace

OffscreenWindow::OffscreenWindow(int client_width, int client_height, TColor form_color,
                                 int display_bits)
    : width_(client_width),
      height_(client_height),
      display_bits_(display_bits),
      pixels_(static_cast<std::size_t>(client_width) * client_height,
              ColorToPixel(ResolveColor(form_color))) {}

TColor OffscreenWindow::ResolveColor(TColor color) const {
  if (color == clBtnFace) return kButtonFaceColor;
  if (color == clWindowText) return kOffscreenWindowText;
  // Any other system colour is not looked up: it only loses the bits outside kRgbMask.
  return color & kRgbMask;
}

void OffscreenWindow::AddChild(const TRect& area) { children_.push_back(area); }

bool OffscreenWindow::InChild(int x, int y) const {
  for (const TRect& child : children_)
    if (child.Contains(x, y)) return true;
  return false;
}

void OffscreenWindow::Acquire() {
  if (fail_next_acquire_) {
    // Cleared before the throw, so just one Acquire fails and the next succeeds; the failed one is
    // not counted.
    fail_next_acquire_ = false;
    throw EWindowContextError();
  }
  acquired_ = true;
  ++acquire_count_;
}

void OffscreenWindow::Release() noexcept { acquired_ = false; }

void OffscreenWindow::Fill(const TRect& area, Pixel32 pixel) {
  const TRect clipped = Intersect(area, ClientRect());
  for (int y = clipped.Top; y < clipped.Bottom; ++y)
    for (int x = clipped.Left; x < clipped.Right; ++x)
      if (!InChild(x, y)) pixels_[static_cast<std::size_t>(y) * width_ + x] = pixel;
}

PixelBlock OffscreenWindow::BeginBlock(const TRect& area) {
  bool meets_child = false;
  for (const TRect& child : children_) meets_child |= !Intersect(child, area).IsEmpty();
  if (!meets_child) {
    // Nothing to keep out: the block is the window's own memory, written in place.
    direct_ = true;
    // Nothing is clipped here, so the area must lie inside the client area. The stride is the
    // window's width: with width 100, an area at Left 5, Top 2 starts at pixel 205 and its next
    // row at 305.
    return PixelBlock{&pixels_[static_cast<std::size_t>(area.Top) * width_ + area.Left], width_,
                      area};
  }
  direct_ = false;
  // The buffer keeps pixels of earlier blocks, and Present would copy any the caller left
  // unwritten.
  block_.resize(static_cast<std::size_t>(area.Width()) * area.Height());
  return PixelBlock{block_.data(), area.Width(), area};
}

void OffscreenWindow::Present(const PixelBlock& block) {
  ++present_count_;
  tallest_block_ = std::max(tallest_block_, block.area.Height());
  if (direct_) return;
  const TRect clipped = Intersect(block.area, ClientRect());
  for (int y = clipped.Top; y < clipped.Bottom; ++y) {
    // Rows count from the block's own top: with area.Top 10 and stride 30, y = 12 reads from pixel
    // 60.
    const Pixel32* row = block.pixels + (y - block.area.Top) * block.stride;
    for (int x = clipped.Left; x < clipped.Right; ++x)
      if (!InChild(x, y))
        pixels_[static_cast<std::size_t>(y) * width_ + x] = row[x - block.area.Left];
  }
}

void OffscreenWindow::SavePpm(const std::string& path) const {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wb"), std::fclose);
  if (!file) throw EFOpenError(path);
  std::fprintf(file.get(), "P6\n%d %d\n255\n", width_, height_);
  std::vector<unsigned char> rgb;
  rgb.reserve(pixels_.size() * 3);
  for (Pixel32 p : pixels_) {
    // Red, green, blue from bits 16 down, the top byte dropped: 0x00112233 is written as 11 22 33.
    rgb.push_back(static_cast<unsigned char>(p >> 16));
    rgb.push_back(static_cast<unsigned char>(p >> 8));
    rgb.push_back(static_cast<unsigned char>(p));
  }
  std::fwrite(rgb.data(), 1, rgb.size(), file.get());
}

}  // namespace offscreen
