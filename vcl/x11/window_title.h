// A top-level window's title on X, from the class layer's UTF-8: _NET_WM_NAME as UTF-8 for
// window managers that read it, and WM_NAME in the ICCCM encodings for those that do not
// (Latin-1 STRING when every character is in Latin-1, COMPOUND_TEXT otherwise).
#pragma once

#include <X11/Xlib.h>

#include <string>
#include <string_view>

namespace x11 {

struct LegacyTitle {
  bool compound_text;  // else STRING (Latin-1)
  std::string bytes;
};

// The WM_NAME form of a UTF-8 title. In compound text, Latin-1 stays as it is (ASCII on the
// left half, Latin-1's upper half on the right, the encoding's defaults) and every run of other
// characters is a UTF-8 segment (ESC % G ... ESC % @), which Xlib decodes in every locale.
LegacyTitle LegacyTitleOf(std::string_view utf8);

// Sets WM_NAME, WM_ICON_NAME, _NET_WM_NAME and _NET_WM_ICON_NAME of `window` to `utf8`.
void SetWindowTitle(Display* display, Window window, std::string_view utf8);

// Holds the X server for this connection alone: every other client's requests, a window
// manager's among them, wait until it ends. FLTK maps a window in the same call that creates
// it; a title set under the grab is there when anyone first sees the window mapped.
class ServerGrab {
 public:
  explicit ServerGrab(Display* display) : display_(display) { XGrabServer(display_); }
  ~ServerGrab() {
    XUngrabServer(display_);
    XFlush(display_);
  }
  ServerGrab(const ServerGrab&) = delete;
  ServerGrab& operator=(const ServerGrab&) = delete;

 private:
  Display* display_;
};

}  // namespace x11
