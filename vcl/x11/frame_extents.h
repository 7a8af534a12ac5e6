// Where the main window's client area goes so that its outer frame, frame included, is where
// the layout puts it. A window manager that reports its frame extents (_NET_FRAME_EXTENTS) is
// asked for them before the window is shown; without one, the classic frame is assumed.
#pragma once

#include <X11/Xlib.h>

#include <optional>

namespace x11 {

struct FrameExtents {
  int left, right, top, bottom;
};

struct ClientPlacement {
  int x, y, width, height;
};

// The extents the window manager would give a new top-level window, or nothing when no window
// manager reports them (none running, no _NET_REQUEST_FRAME_EXTENTS, no answer in time).
std::optional<FrameExtents> RequestFrameExtents(Display* display);

// The client area for an outer frame at (left, top), width x height. With the window manager's
// extents the client area is what is left inside them, placed where that frame puts it (the
// window's position is the client area's own, as FLTK asks with static gravity). Without, the
// client area is at (left, top), and the classic frame's border and caption come off the size.
ClientPlacement PlaceClient(int left, int top, int width, int height,
                            const std::optional<FrameExtents>& frame);

}  // namespace x11
