// The icon the program hands its windows, at the sizes a window manager picks from.
#pragma once

#include <vector>

#include "vcl/backend.h"

// The rising leaf, drawn (window_icon_drawn.cpp); none on Windows, whose program carries its icon
// as a resource (window_icon_win32.cpp), so that the drawing stays out of it.
std::vector<backend::IconImage> WindowIcon();
