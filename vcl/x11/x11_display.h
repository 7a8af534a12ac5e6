// What the backend needs to know about the X display, beyond FLTK.
#pragma once

#include <X11/Xlib.h>

#include <optional>
#include <string_view>

namespace x11 {

// The display DISPLAY names, opened for a toolkit that waits on its connection with select(2).
// When it cannot be opened, or its connection's descriptor is one select cannot wait on, the
// process ends: a one-line reason naming the display on stderr and exit code 1.
Display* OpenDisplayOrExit();

// Makes a lost display end the process at once: a one-line reason on stderr and a non-zero exit
// code, instead of a hang or a half-finished run.
void ExitWhenDisplayIsLost(Display* display);

// The screen's density: the desktop's Xft.dpi setting when there is one, else what the screen's
// size in millimetres gives.
int DisplayPixelsPerInch(Display* display);
// The Xft.dpi value of an X resource string, when it has a usable one.
std::optional<int> XftDpiFromResources(std::string_view resources);

}  // namespace x11
