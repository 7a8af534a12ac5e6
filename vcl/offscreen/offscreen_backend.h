// The off-screen backend: the window services of vcl/backend.h in memory, with hooks for tests.
// The message loop plays a scripted queue of inputs instead of waiting for a user.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "vcl/offscreen/offscreen_window.h"

namespace offscreen {

// The frame and caption the classic window metrics take from a window's outer size.
inline constexpr int kFrameWidth = 8;
inline constexpr int kFrameHeight = 27;

struct StopBox {
  std::string caption;
  std::string text;
};

// The client area of the most recently created form; nullptr before one exists.
OffscreenWindow* MainWindow();
// Every stop box shown since the last Reset, in order.
const std::vector<StopBox>& StopBoxes();
// The show command the main window was last shown with; 0 before it is shown.
int ShownCommand();

// Inputs for the next RunMessageLoop: a click on the n-th button, or a close. The loop ends at a
// close, or when the queue runs dry.
void QueueClick(int button_index = 0);
void QueueClose();

// What the screen reports: pixels per inch, and the text height for a font height.
void SetScreen(int pixels_per_inch, std::function<int(int font_height)> text_height);
void SetExecutablePath(std::string path);
void SetStartupShowCommand(int show_command);

// Forgets the window, the queue, the boxes and the screen settings.
void Reset();

}  // namespace offscreen
