#include "vcl/win32/window_surface.h"

#include <algorithm>

#include "vcl/exception.h"
#include "vcl/win32/system_error.h"

namespace win32 {

namespace {

constexpr WORD kStagingBits = 32;
// The most bytes of a band of packed rows (see MaxBlockRows).
constexpr std::size_t kBandBytes = std::size_t{128} << 10;

// A 32-bit top-down DIB of (width x height): row 0 first, as the canvas writes them.
BITMAPINFO TopDownInfo(int width, int height) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = kStagingBits;
  info.bmiHeader.biCompression = BI_RGB;
  return info;
}

int DeviceBitsPerPixel(HDC dc) {
  return ::GetDeviceCaps(dc, BITSPIXEL) * ::GetDeviceCaps(dc, PLANES);
}

}  // namespace

TRect WindowSurface::ClientRect() const {
  RECT client{};
  if (!::GetClientRect(window_, &client)) return TRect{};
  return TRect{0, 0, client.right - client.left, client.bottom - client.top};
}

int WindowSurface::DisplayBitsPerPixel() const {
  if (dc_) return display_bits_;
  WindowDC screen(nullptr);
  return screen ? DeviceBitsPerPixel(screen.get()) : kStagingBits;
}

TColor WindowSurface::ResolveColor(TColor color) const {
  if (IsSystemColor(color)) return ::GetSysColor(static_cast<int>(color & 0xFFu)) & kRgbMask;
  return color & kRgbMask;
}

void WindowSurface::Acquire() {
  if (dc_) return;
  WindowDC dc(window_);
  if (!dc) throw EWindowContextError();
  display_bits_ = DeviceBitsPerPixel(dc.get());
  dc_ = std::move(dc);
}

void WindowSurface::Release() noexcept {
  if (unflushed_) ::GdiFlush();
  unflushed_ = false;
  DropStaging();
  dc_.reset();
}

void WindowSurface::Fill(const TRect& area, Pixel32 pixel) {
  GdiObject<HBRUSH> brush(::CreateSolidBrush(PixelToColor(pixel)));
  if (!brush) ThrowOutOfResources(::GetLastError());
  const RECT r{area.Left, area.Top, area.Right, area.Bottom};
  ::FillRect(dc_.get(), &r, brush.get());
  ::GdiFlush();
  unflushed_ = false;
}

void WindowSurface::EnsureStaging(int width, int height) {
  if (staging_.bits && staging_.width >= width && staging_.height >= height) return;
  // As large as the client area, where every block lies, and as the blocks before: frames that
  // rise into view or are cut by the client area's edges come in ever taller or alternately
  // wider and taller blocks, and a staging bitmap sized to the last block alone would be made
  // again (its pages faulted in again) for every such frame.
  const TRect client = ClientRect();
  width = std::max({width, staging_.width, client.Width()});
  height = std::max({height, staging_.height, client.Height()});
  DropStaging();

  const BITMAPINFO info = TopDownInfo(width, height);
  void* bits = nullptr;
  ::SetLastError(0);
  GdiObject<HBITMAP> bitmap(
      ::CreateDIBSection(dc_.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!bitmap || bits == nullptr) ThrowImageRefused(::GetLastError());

  MemoryDC memory(dc_.get());
  if (!memory) throw ECanvasError();
  const HGDIOBJ original = ::SelectObject(memory.get(), bitmap.get());
  if (original == nullptr || original == HGDI_ERROR) ThrowOutOfResources(::GetLastError());

  staging_.bitmap = std::move(bitmap);
  staging_.dc = std::move(memory);
  staging_.original = original;
  staging_.bits = static_cast<Pixel32*>(bits);
  staging_.width = width;
  staging_.height = height;
}

void WindowSurface::DropStaging() noexcept {
  if (staging_.dc && staging_.original) ::SelectObject(staging_.dc.get(), staging_.original);
  staging_ = Staging{};
}

PixelBlock WindowSurface::BeginBlock(const TRect& area) {
  EnsureStaging(area.Width(), area.Height());
  // On a true-colour display the block's rows are packed, one after the other from the start of
  // the staging bits (which hold a client area's worth, so any block fits): the rows are then
  // written and copied as one stream. Rows spread at the staging bitmap's own width cost the copy
  // several microseconds a frame more. A palette display copies from the bitmap's own layout.
  const std::ptrdiff_t stride = PacksRows() ? area.Width() : staging_.width;
  return PixelBlock{staging_.bits, stride, area};
}

bool WindowSurface::PacksRows() const { return display_bits_ > kPaletteDisplayMaxBits; }

std::int32_t WindowSurface::MaxBlockRows(std::int32_t width) const {
  // Bands of packed rows small enough to stay in the processor's cache from the canvas's writes
  // to the copy that reads them: a 500-pixel-wide picture in bands of 65 rows. Read back from
  // memory, one block of the whole picture cost the frame several microseconds more, and far more
  // when other processes share the memory bus.
  if (!PacksRows() || width <= 0) return Surface::MaxBlockRows(width);
  const std::size_t row_bytes = static_cast<std::size_t>(width) * sizeof(Pixel32);
  return static_cast<std::int32_t>(std::max<std::size_t>(1, kBandBytes / row_bytes));
}

void WindowSurface::Present(const PixelBlock& block) {
  const TRect& a = block.area;
  if (!PacksRows()) {
    // A palette display: let the system pick the closest palette colours for the averaged block.
    // The previous Present (or Fill) flushed GDI after its last use of the DIB section, so the
    // processor's writes since then are all GDI will see here: one flush, after the copy.
    const int previous = ::SetStretchBltMode(dc_.get(), HALFTONE);
    POINT origin{};
    ::SetBrushOrgEx(dc_.get(), 0, 0, &origin);
    ::StretchBlt(dc_.get(), a.Left, a.Top, a.Width(), a.Height(), staging_.dc.get(), 0, 0,
                 a.Width(), a.Height(), SRCCOPY);
    ::SetBrushOrgEx(dc_.get(), origin.x, origin.y, nullptr);
    if (previous != 0) ::SetStretchBltMode(dc_.get(), previous);
    ::GdiFlush();
    return;
  }
  // The packed rows as a top-down DIB of the block's own size, copied 1:1. The copy has read them
  // when it returns, so the next band may be written over them; a picture's bands go to the
  // screen together, flushed once at EndBlocks (or Release).
  const BITMAPINFO info = TopDownInfo(a.Width(), a.Height());
  ::SetDIBitsToDevice(dc_.get(), a.Left, a.Top, static_cast<DWORD>(a.Width()),
                      static_cast<DWORD>(a.Height()), 0, 0, 0, static_cast<UINT>(a.Height()),
                      staging_.bits, &info, DIB_RGB_COLORS);
  unflushed_ = true;
}

void WindowSurface::EndBlocks() {
  if (!unflushed_) return;
  ::GdiFlush();
  unflushed_ = false;
}

}  // namespace win32
