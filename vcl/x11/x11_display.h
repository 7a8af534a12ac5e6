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

// Makes a lost display end the process at once: a one-line reason on stderr and exit code 1,
// instead of a hang, a half-finished run or Xlib's own message. Called before the display is
// opened, so that a server lost during the opening ends the process so too.
void ExitWhenDisplayIsLost();

// The screen's density: the desktop's Xft.dpi setting when there is one, else what the screen's
// size in millimetres gives, else the designed 96.
int DisplayPixelsPerInch(Display* display);
// The Xft.dpi value of an X resource string, rounded, when it has a usable one: a number between
// 24 and 960 with nothing after it but blanks. Any other value counts as none.
std::optional<int> XftDpiFromResources(std::string_view resources);
// The density `pixels` over `millimetres` of the screen give, rounded, when it is between 24 and
// 960 like a usable Xft.dpi; none for any other, and for a size that is not positive.
std::optional<int> DensityFromScreenSize(int pixels, int millimetres);

}  // namespace x11
