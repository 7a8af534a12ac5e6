// The least a Win32 frame can do (bench/frame_floor.h), on a window of the main window's
// client size, the pacing count between frames, timed in place, as in a run. The floor the Windows
// program's frame is measured against (scripts/windows-bench.sh).
//
// Run it in a folder holding the two pictures (500 by 300, 24 bits, a 40-byte info header):
// quenla_window_floor [RUNS [PACING]].
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "animation/leaf_path.h"
#include "animation/leaf_run.h"
#include "bench/frame_floor.h"
#include "bench/frame_timings.h"
#include "tests/support/designed_window.h"
#include "vcl/win32/text.h"
#include "vcl/win32/windows_api.h"

namespace {

using frame_timings::Clock;
using frame_timings::Microseconds;

// Taken from the designed main window, so both windows have the same client size and place on the
// screen.
constexpr int kClientWidth = designed_window::kClientWidth;
constexpr int kClientHeight = designed_window::kClientHeight;
constexpr int kWindowLeft = designed_window::kLeft;
constexpr int kWindowTop = designed_window::kTop;
// Pause between showing the window and the first timed frame, so that work set off by its
// appearance can die down first.
constexpr auto kSettle = std::chrono::milliseconds(500);

LRESULT CALLBACK FloorWindowProc(HWND window, UINT message, WPARAM w, LPARAM l) {
  // Reports the background as erased without drawing, so this window adds no fill of its own to
  // the client area.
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
  // Starts as the client area and is grown in place by borders and caption, which can make left
  // and top negative. With 8 pixels a side, left is -8 and right is width + 8, so right minus left
  // gives width + 16.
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

}  // namespace

int main(int argc, char** argv) {
  const auto [runs, pacing] = frame_timings::ReadArguments(argc, argv);
  HWND window = CreateFloorWindow();
  // Takes what showing the window queued. The timed loop handles no messages, so none is
  // dispatched between frames.
  MSG message;
  while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&message);
  std::this_thread::sleep_for(kSettle);

  HDC dc = ::GetDC(window);
  frame_timings::Figure frame_us, count_us;
  {
    // The inner block ends this object before ReleaseDC gives back the context it was built on.
    frame_floor::FloorFrame floor(dc);
    for (int run = 0; run < runs; ++run) {
      for (const LeafSweep& sweep : {kRisingSweep, kFallingSweep}) {
        // Widened once a sweep, before the clock starts, so the conversion is not charged to a
        // frame.
        const std::wstring name = win32::Widen(sweep.picture_file);
        for (const std::int32_t i : sweep.Frames()) {
          const auto start = Clock::now();
          if (!floor.Draw(name.c_str(), LeafRect(i))) {
            std::fprintf(stderr, "frame floor: cannot read a 500 by 300, 24-bit picture\n");
            return 1;
          }
          // One reading ends the frame and starts the count, leaving no gap between the two spans.
          const auto drawn = Clock::now();
          PacingCount(pacing);
          frame_us.Add(Microseconds(start, drawn));
          count_us.Add(Microseconds(drawn, Clock::now()));
        }
      }
      // A round is one rising and one falling sweep; both figures close together so that their
      // rounds match.
      frame_us.EndRound();
      count_us.EndRound();
    }
  }
  ::ReleaseDC(window, dc);
  ::DestroyWindow(window);

  std::printf("Win32 frame floor, %d frames a round\n",
              kRisingSweep.FrameCount() + kFallingSweep.FrameCount());
  frame_us.Print("frame_us", "frame (open to flush)");
  count_us.Print("count_us", "pacing count, in place");
  return 0;
}
