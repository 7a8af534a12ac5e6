// The icon the program hands its windows, at the sizes a window manager picks from.
#pragma once

#include <vector>

#include "vcl/backend.h"

// The rising leaf, drawn (window_icon_drawn.cpp); none on Windows, whose program carries its icon
// as a resource, nor in the page, which has its favicon (window_icon_none.cpp), so that the
// drawing stays out of them.
std::vector<backend::IconImage> WindowIcon();
