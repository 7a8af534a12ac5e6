// What the page's script does for the web backend (web_window.js, an Emscripten JS library):
// the canvas, the button, the stop box and the queue of input, all in the browser.
#pragma once

#include <cstdint>
#include <string>

#include "vcl/types.h"
#include "vcl/web/window_surface.h"

namespace web {

// The page's browser, for the window's surface: its clock, the canvas's putImageData, whether a
// refresh has shown it since, and the yield that lets the browser handle input and paint, then
// resumes in a task of its own.
Browser& PageBrowser();

// The window: its caption bar's text and its client area's size in canvas pixels.
void ShowWindowFrame(const std::string& caption, int client_width, int client_height);
// Places the window's n-th button (0 first) over the client area, with its caption.
void PlaceButton(int index, const TRect& bounds, const std::string& caption);
// Waits for the next input to the window and returns the index of the button it clicks. Input
// that came while the program was busy was queued and comes first, in order.
int WaitForButtonClick();
// The program's state for the page: busy while an event handler runs; when it ends, what its
// drawing cost.
void ReportBusy();
void ReportIdle(const YieldCount& count);
// The modal stop box: returns once it is dismissed.
void RunStopBox(const std::string& caption, const std::string& text);

}  // namespace web
