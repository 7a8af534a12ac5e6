// The off-screen backend: the window services of vcl/backend.h in memory, with hooks for tests.
// The message loop plays a scripted queue of clicks instead of waiting for a user.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "vcl/backend.h"
#include "vcl/offscreen/offscreen_window.h"

namespace offscreen {

struct StopBox {
  std::string caption;
  std::string text;
  backend::WindowClass window_class;
};

// The in-memory window (the client area) of the most recently created form; nullptr before one
// exists.
OffscreenWindow* LatestFormWindow();
// The parameters the most recent form was created with since the last Reset (default ones
// until then).
const backend::FormParams& LatestFormParams();
// Every stop box shown since the last Reset, in order.
const std::vector<StopBox>& StopBoxes();
// The show command the main window was last shown with; 0 before it is shown.
int ShownCommand();

// A click on the n-th button, for the next RunMessageLoop: the loop plays the queued clicks in
// order and returns when the queue runs dry.
void QueueClick(int button_index = 0);

// What the screen reports: pixels per inch, and the text height for a font height.
void SetScreen(int pixels_per_inch, std::function<int(int font_height)> text_height);
void SetExecutablePath(std::string path);
void SetStartupShowCommand(int show_command);

// Forgets the queue, the boxes and the screen settings; a form still alive keeps its window.
void Reset();

}  // namespace offscreen
