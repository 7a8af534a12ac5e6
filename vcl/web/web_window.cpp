/*
 * Carries the web backend's calls over to the page's script. Strings cross as C pointers,
 * rectangles as four edges and counts as plain numbers, since the script's functions have C
 * linkage. Page puts the clock, canvas and yield calls behind the Browser interface, which is all
 * the drawing surface knows of the page; the free functions serve the form and the message loop.
 */
#include "vcl/web/web_window.h"

#include <emscripten.h>

// The functions of web_window.js; the ones that wait are Asyncify imports (CMakeLists.txt).
extern "C" {
void quenla_window_frame(const char* caption, int width, int height);
void quenla_window_button(int index, int left, int top, int right, int bottom, const char* caption);
void quenla_window_put_pixels(const void* rgba, int width, int height, int left, int top, int right,
                              int bottom);
void quenla_window_yield();
int quenla_window_refreshed();
int quenla_window_queued_click();
int quenla_window_wait_click();
void quenla_window_busy();
void quenla_window_idle(int yields, double away_ms, int pictures, int presents);
void quenla_window_stop_box(const char* caption, const char* text);
}

namespace web {

namespace {

class Page final : public Browser {
 public:
  double Now() override { return emscripten_get_now(); }
  void PutCanvasPixels(const std::uint32_t* rgba, int width, int height,
                       const TRect& area) override {
    // The pointer is to the whole client buffer, not to the area's first pixel; right and bottom
    // stay exclusive.
    quenla_window_put_pixels(rgba, width, height, area.Left, area.Top, area.Right, area.Bottom);
  }
  bool Refreshed() override { return quenla_window_refreshed() != 0; }
  void YieldToBrowser() override { quenla_window_yield(); }
};

}  // namespace

Browser& PageBrowser() {
  // Built on the first call and kept until the program ends, so surfaces may hold the reference.
  static Page page;
  return page;
}

void ShowWindowFrame(const std::string& caption, int client_width, int client_height) {
  quenla_window_frame(caption.c_str(), client_width, client_height);
}

void PlaceButton(int index, const TRect& bounds, const std::string& caption) {
  quenla_window_button(index, bounds.Left, bounds.Top, bounds.Right, bounds.Bottom,
                       caption.c_str());
}

int WaitForButtonClick() {
  // A negative result means that nothing is queued; 0 is a real click, on the first button.
  const int queued = quenla_window_queued_click();
  return queued >= 0 ? queued : quenla_window_wait_click();
}

void ReportBusy() { quenla_window_busy(); }

void ReportIdle(const YieldCount& count) {
  quenla_window_idle(count.yields, count.away_ms, count.pictures, count.presents);
}

void RunStopBox(const std::string& caption, const std::string& text) {
  quenla_window_stop_box(caption.c_str(), text.c_str());
}

}  // namespace web
