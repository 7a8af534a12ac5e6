// A window that exists only in memory: it keeps what a real window would show in its client
// area, with child controls that drawing never covers. Tests check whole runs on it pixel by pixel;
// benchmarks run on it without a display.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vcl/surface.h"

namespace offscreen {

class OffscreenWindow : public Surface {
 public:
  OffscreenWindow(int client_width, int client_height, TColor form_color = kButtonFaceColor,
                  int display_bits = 32);

  // A child control's area (client coordinates); drawing leaves it untouched.
  void AddChild(const TRect& area);
  // Makes the next Acquire fail, as when the system has no drawing context to give.
  void FailNextAcquire() { fail_next_acquire_ = true; }
  // Has pictures drawn in blocks of at most `rows` rows, as a surface that takes them in bands.
  void LimitBlockRows(std::int32_t rows) { block_rows_ = rows; }

  Pixel32 At(int x, int y) const { return pixels_[static_cast<std::size_t>(y) * width_ + x]; }
  const std::vector<Pixel32>& Pixels() const { return pixels_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  bool Acquired() const { return acquired_; }
  int AcquireCount() const { return acquire_count_; }
  int PresentCount() const { return present_count_; }
  int TallestBlock() const { return tallest_block_; }
  int EndBlocksCount() const { return end_blocks_count_; }
  // Writes the client area as a binary PPM (P6).
  void SavePpm(const std::string& path) const;

  TRect ClientRect() const override { return TRect{0, 0, width_, height_}; }
  int DisplayBitsPerPixel() const override { return display_bits_; }
  TColor ResolveColor(TColor color) const override;
  void Acquire() override;
  void Release() noexcept override;
  void Fill(const TRect& area, Pixel32 pixel) override;
  PixelBlock BeginBlock(const TRect& area) override;
  void Present(const PixelBlock& block) override;
  std::int32_t MaxBlockRows(std::int32_t width) const override {
    return block_rows_ > 0 ? block_rows_ : Surface::MaxBlockRows(width);
  }
  void EndBlocks() override { ++end_blocks_count_; }

 private:
  bool InChild(int x, int y) const;

  int width_;
  int height_;
  int display_bits_;
  std::vector<Pixel32> pixels_;
  std::vector<TRect> children_;
  std::vector<Pixel32> block_;
  bool direct_ = false;  // the lent block is pixels_ itself
  bool acquired_ = false;
  bool fail_next_acquire_ = false;
  int acquire_count_ = 0;
  int present_count_ = 0;
  std::int32_t block_rows_ = 0;  // 0: no limit
  int tallest_block_ = 0;
  int end_blocks_count_ = 0;
};

}  // namespace offscreen
