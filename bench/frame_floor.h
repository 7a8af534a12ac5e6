// The least a Win32 frame can do, on a window's device context: open the 450 KB picture file,
// read it in one call and close it; convert its 24-bit rows into a 32-bit DIB section; BitBlt
// 500 by 300 into the frame's rectangle; GdiFlush. The floor the Windows program's frame is
// measured against (quenla_window_floor on a window of its own, quenla_window_pair frame by frame
// beside the program's own frame on its main window).
//
// The pictures must be 500 by 300, 24 bits, with a 40-byte info header.
#pragma once

#include <tmmintrin.h>

#include <cstdint>
#include <vector>

#include "animation/leaf_path.h"
#include "vcl/win32/windows_api.h"

namespace frame_floor {

inline constexpr DWORD kPictureOffset = 54;                      // file header and info header
inline constexpr std::size_t kRowBytes = 3 * kLeafPictureWidth;  // 1,500: no padding
inline constexpr std::size_t kFileBytes = kPictureOffset + kRowBytes * kLeafPictureHeight;

// 24-bit bottom-up rows into 32-bit top-down ones: one 16-byte load and one shuffle for four
// pixels, the last four of a row byte by byte (the load would read past the row).
__attribute__((target("ssse3"))) inline void ConvertRows(const std::uint8_t* rows,
                                                         std::uint32_t* out) {
  const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
  constexpr int kVectorPixels = kLeafPictureWidth - 4;
  for (int y = 0; y < kLeafPictureHeight; ++y) {
    const std::uint8_t* from =
        rows + kRowBytes * static_cast<std::size_t>(kLeafPictureHeight - 1 - y);
    std::uint32_t* to = out + static_cast<std::size_t>(kLeafPictureWidth) * y;
    int x = 0;
    for (; x < kVectorPixels; x += 4)
      _mm_storeu_si128(
          reinterpret_cast<__m128i*>(to + x),
          _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 3 * x)),
                           spread));
    for (; x < kLeafPictureWidth; ++x)
      to[x] = from[3 * x] | (std::uint32_t{from[3 * x + 1]} << 8) |
              (std::uint32_t{from[3 * x + 2]} << 16);
  }
}

// The floor's frame on `dc`: its DIB section, memory DC and file buffer made once.
class FloorFrame {
 public:
  explicit FloorFrame(HDC dc) : dc_(dc), file_(kFileBytes) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = kLeafPictureWidth;
    info.bmiHeader.biHeight = -kLeafPictureHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    staging_ = ::CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits_, nullptr, 0);
    memory_ = ::CreateCompatibleDC(dc);
    original_ = ::SelectObject(memory_, staging_);
  }
  FloorFrame(const FloorFrame&) = delete;
  FloorFrame& operator=(const FloorFrame&) = delete;
  ~FloorFrame() {
    ::SelectObject(memory_, original_);
    ::DeleteDC(memory_);
    ::DeleteObject(staging_);
  }

  // One frame of picture `name` at `r`; false when the picture cannot be read whole.
  bool Draw(const wchar_t* name, const TRect& r) {
    HANDLE handle = ::CreateFileW(name, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD got = 0;
    if (handle == INVALID_HANDLE_VALUE) return false;
    if (!::ReadFile(handle, file_.data(), static_cast<DWORD>(file_.size()), &got, nullptr) ||
        got != file_.size()) {
      ::CloseHandle(handle);
      return false;
    }
    ::CloseHandle(handle);
    ConvertRows(file_.data() + kPictureOffset, static_cast<std::uint32_t*>(bits_));
    ::BitBlt(dc_, r.Left, r.Top, kLeafPictureWidth, kLeafPictureHeight, memory_, 0, 0, SRCCOPY);
    ::GdiFlush();
    return true;
  }

 private:
  HDC dc_;
  std::vector<std::uint8_t> file_;
  void* bits_ = nullptr;
  HBITMAP staging_ = nullptr;
  HDC memory_ = nullptr;
  HGDIOBJ original_ = nullptr;
};

}  // namespace frame_floor
