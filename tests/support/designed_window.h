// The main window as the form designs it, for the tools, tests and benchmarks that look at the
// window from outside (the off-screen references, the Windows window tests, the frame
// benchmarks); a unit test holds TForm1's layout to it (tests/unit/core/application_test.cpp).
// Every Python test reads the same lines (tests/e2e/quenla_e2e/designed.py): keep each value a
// plain literal on a line of its own.
#pragma once

#include "vcl/types.h"

namespace designed_window {

inline constexpr char kCaption[] = "Quenla et une feuille dans le vent";
// The outer window's place and size on the screen.
inline constexpr int kLeft = 192;
inline constexpr int kTop = 114;
inline constexpr int kOuterWidth = 696;
inline constexpr int kOuterHeight = 480;
// What the frame and caption bar leave inside it at 96 DPI.
inline constexpr int kClientWidth = 688;
inline constexpr int kClientHeight = 453;
// The button, in client pixels: left, top, right, bottom (right and bottom exclusive).
inline constexpr int kButtonLeft = 24;
inline constexpr int kButtonTop = 24;
inline constexpr int kButtonRight = 113;
inline constexpr int kButtonBottom = 65;
// The same as one rectangle, what the C++ tools and tests use (the Python ones skip this line).
inline constexpr TRect kButtonArea{kButtonLeft, kButtonTop, kButtonRight, kButtonBottom};

}  // namespace designed_window
