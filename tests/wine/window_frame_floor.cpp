// The least a Win32 frame can do, on a window of the main window's client size: open the 450 KB
// picture file, read it in one call and close it; convert its 24-bit rows into a 32-bit DIB
// section; BitBlt 500 by 300 into the frame's rectangle; GdiFlush. The pacing count runs between
// frames, timed in place, as in a run. The floor the Windows program's frame is measured against
// (scripts/windows-bench.sh).
//
// Run it in a folder holding quenla1f.bmp and quenla2f.bmp (500 by 300, 24 bits, a 40-byte info
// header): quenla_window_floor [RUNS [PACING]].
#include <tmmintrin.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "animation/leaf_path.h"
#include "animation/leaf_run.h"
#include "tests/wine/frame_timings.h"
#include "vcl/win32/windows_api.h"

namespace {

using frame_timings::Clock;
using frame_timings::Microseconds;

constexpr int kClientWidth = 688;
constexpr int kClientHeight = 453;
constexpr int kWindowLeft = 192;
constexpr int kWindowTop = 114;
constexpr DWORD kPictureOffset = 54;                      // file header and info header
constexpr std::size_t kRowBytes = 3 * kLeafPictureWidth;  // 1,500: no padding at this width
constexpr std::size_t kFileBytes = kPictureOffset + kRowBytes * kLeafPictureHeight;
constexpr auto kSettle = std::chrono::milliseconds(500);

LRESULT CALLBACK FloorWindowProc(HWND window, UINT message, WPARAM w, LPARAM l) {
  if (message == WM_ERASEBKGND) return 1;
  return ::DefWindowProcW(window, message, w, l);
}

HWND CreateFloorWindow() {
  WNDCLASSW type{};
  type.lpfnWndProc = FloorWindowProc;
  type.hInstance = ::GetModuleHandleW(nullptr);
  type.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  type.lpszClassName = L"QuenlaFrameFloor";
  ::RegisterClassW(&type);
  RECT outer{0, 0, kClientWidth, kClientHeight};
  ::AdjustWindowRect(&outer, WS_OVERLAPPEDWINDOW, FALSE);
  HWND window =
      ::CreateWindowExW(0, type.lpszClassName, L"Quenla frame floor", WS_OVERLAPPEDWINDOW,
                        kWindowLeft, kWindowTop, outer.right - outer.left, outer.bottom - outer.top,
                        nullptr, nullptr, type.hInstance, nullptr);
  ::ShowWindow(window, SW_SHOWNORMAL);
  ::UpdateWindow(window);
  return window;
}

// 24-bit bottom-up rows into 32-bit top-down ones: one 16-byte load and one shuffle for four
// pixels, the last four of a row byte by byte (the load would read past the row).
__attribute__((target("ssse3"))) void ConvertRows(const std::uint8_t* rows, std::uint32_t* out) {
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

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1;
  const std::int32_t pacing = argc > 2 ? std::max(0, std::atoi(argv[2])) : kPacingSteps;
  HWND window = CreateFloorWindow();
  MSG message;
  while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&message);
  std::this_thread::sleep_for(kSettle);

  HDC dc = ::GetDC(window);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = kLeafPictureWidth;
  info.bmiHeader.biHeight = -kLeafPictureHeight;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP staging = ::CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HDC memory = ::CreateCompatibleDC(dc);
  const HGDIOBJ original = ::SelectObject(memory, staging);
  std::vector<std::uint8_t> file(kFileBytes);

  frame_timings::Figure frame_us, count_us;
  for (int run = 0; run < runs; ++run) {
    for (const LeafSweep& sweep : {kRisingSweep, kFallingSweep}) {
      const std::wstring name(
          sweep.picture_file,
          sweep.picture_file + std::char_traits<char>::length(sweep.picture_file));
      for (std::int32_t i = sweep.first;; i += sweep.step) {
        const auto start = Clock::now();
        HANDLE handle = ::CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        DWORD got = 0;
        if (handle == INVALID_HANDLE_VALUE ||
            !::ReadFile(handle, file.data(), static_cast<DWORD>(file.size()), &got, nullptr) ||
            got != file.size()) {
          std::fprintf(stderr, "frame floor: cannot read a 500 by 300, 24-bit picture\n");
          return 1;
        }
        ::CloseHandle(handle);
        ConvertRows(file.data() + kPictureOffset, static_cast<std::uint32_t*>(bits));
        const TRect r = LeafRect(i);
        ::BitBlt(dc, r.Left, r.Top, kLeafPictureWidth, kLeafPictureHeight, memory, 0, 0, SRCCOPY);
        ::GdiFlush();
        const auto drawn = Clock::now();
        PacingCount(pacing);
        frame_us.Add(Microseconds(start, drawn));
        count_us.Add(Microseconds(drawn, Clock::now()));
        if (i == sweep.last) break;
      }
    }
    frame_us.EndRound();
    count_us.EndRound();
  }
  ::SelectObject(memory, original);
  ::DeleteDC(memory);
  ::DeleteObject(staging);
  ::ReleaseDC(window, dc);
  ::DestroyWindow(window);

  std::printf("Win32 frame floor, %d frames a round\n",
              kRisingSweep.FrameCount() + kFallingSweep.FrameCount());
  frame_us.Print("frame_us", "frame (open to flush)");
  count_us.Print("count_us", "pacing count, in place");
  return 0;
}
