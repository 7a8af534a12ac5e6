/*
 * Finds out how thick a frame the window manager will draw, then works out the client area left
 * inside it. RequestFrameExtents goes on only if the root window's properties say the request is
 * supported; it then sends the request for a hidden probe window, waits for the answer to appear
 * as a property on that window and reads it. A failure at any stage gives an empty optional, which
 * PlaceClient takes as its cue to assume the classic frame.
 */
#include "vcl/x11/frame_extents.h"

#include <X11/Xatom.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <memory>

#include "vcl/backend.h"

namespace x11 {

namespace {

// X refuses a window with a zero side, so this is both the probe's size and the floor for a
// computed client size.
constexpr int kSmallestSize = 1;
constexpr int kAtom32 = 32;
constexpr long kExtentCount = 4;  // left, right, top, bottom
// A window manager that says it reports extents answers at once; one that does not is not
// waited for longer than this before the classic frame is assumed.
constexpr std::chrono::milliseconds kAnswerTimeout{2000};

// Xlib allocates property data itself, so it has to go back through XFree, not delete or free.
struct XFreeDeleter {
  void operator()(void* data) const { XFree(data); }
};

// A window of ours, destroyed with its owner.
class ProbeWindow {
 public:
  explicit ProbeWindow(Display* display)
      : display_(display),
        window_(XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, kSmallestSize,
                                    kSmallestSize, 0, 0, 0)) {
    // Selected before any request goes out, so the change that carries the answer cannot slip by
    // unreported.
    XSelectInput(display, window_, PropertyChangeMask);
  }
  ProbeWindow(const ProbeWindow&) = delete;
  ProbeWindow& operator=(const ProbeWindow&) = delete;
  ~ProbeWindow() {
    XDestroyWindow(display_, window_);
    // The destroy request would otherwise sit in Xlib's output buffer until something else flushed
    // it.
    XFlush(display_);
  }
  Window get() const { return window_; }

 private:
  Display* display_;
  Window window_;
};

// Reads up to `count` 32-bit items of a property. Callers judge the result by `items` alone: it is
// 0 on failure, for a missing property and for one of another type or format, and the pointer may
// then be null.
std::unique_ptr<unsigned char, XFreeDeleter> Property(Display* display, Window window,
                                                      Atom property, Atom type, long count,
                                                      unsigned long& items) {
  Atom actual = None;
  int format = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  items = 0;
  if (XGetWindowProperty(display, window, property, 0, count, False, type, &actual, &format, &items,
                         &after, &data) != Success)
    return nullptr;
  // Owned before the type check, so data of the wrong kind is freed as well.
  std::unique_ptr<unsigned char, XFreeDeleter> owned(data);
  if (actual != type || format != kAtom32) items = 0;
  return owned;
}

// Whether a window manager is running and lists _NET_REQUEST_FRAME_EXTENTS among what it does.
bool ManagerReportsExtents(Display* display, Atom request) {
  const Window root = DefaultRootWindow(display);
  unsigned long items = 0;
  const auto check = Property(
      display, root, XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False), XA_WINDOW, 1, items);
  if (items != 1) return false;
  // An upper bound on the atoms read; a shorter list comes back at its own length.
  constexpr long kMostAtoms = 1024;
  const auto supported = Property(display, root, XInternAtom(display, "_NET_SUPPORTED", False),
                                  XA_ATOM, kMostAtoms, items);
  const auto* atoms = reinterpret_cast<const Atom*>(supported.get());
  // The count is tested first, so the search never runs over a null list.
  return items > 0 && std::find(atoms, atoms + items, request) != atoms + items;
}

std::optional<FrameExtents> ReadExtents(Display* display, Window window, Atom extents) {
  unsigned long items = 0;
  const auto data = Property(display, window, extents, XA_CARDINAL, kExtentCount, items);
  if (items != static_cast<unsigned long>(kExtentCount)) return std::nullopt;
  // Xlib hands out 32-bit format items as an array of long, even where long is 64 bits wide;
  // reading them as int would pick up the wrong halves there.
  const auto* values = reinterpret_cast<const long*>(data.get());
  return FrameExtents{static_cast<int>(values[0]), static_cast<int>(values[1]),
                      static_cast<int>(values[2]), static_cast<int>(values[3])};
}

// Waits, within the deadline, for a change of `property` on `window`.
bool WaitForPropertyChange(Display* display, Window window, Atom property,
                           std::chrono::steady_clock::time_point deadline) {
  // Xlib's own queue is emptied before each poll, because an event already read from the socket no
  // longer makes it readable and poll would sleep past it. Changes of other properties on the
  // window are dropped on the way.
  for (;;) {
    XEvent event;
    while (XCheckTypedWindowEvent(display, window, PropertyNotify, &event)) {
      if (event.xproperty.atom == property) return true;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    // The remainder is cut to whole milliseconds, so less than one left counts as expired.
    if (left.count() <= 0) return false;
    pollfd connection{ConnectionNumber(display), POLLIN, 0};
    if (poll(&connection, 1, static_cast<int>(left.count())) < 0) return false;
    // Moves what has arrived into Xlib's queue without blocking, for the next round to examine.
    XEventsQueued(display, QueuedAfterReading);
  }
}

}  // namespace

std::optional<FrameExtents> RequestFrameExtents(Display* display) {
  const Atom request = XInternAtom(display, "_NET_REQUEST_FRAME_EXTENTS", False);
  const Atom extents = XInternAtom(display, "_NET_FRAME_EXTENTS", False);
  if (!ManagerReportsExtents(display, request)) return std::nullopt;
  // Asked for a window of our own that is never shown: the main window is not made yet, and
  // FLTK shows it as soon as it makes it.
  const ProbeWindow probe(display);
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = probe.get();
  event.xclient.message_type = request;
  event.xclient.format = kAtom32;
  // Sent to the root window with the substructure masks, since the window manager is the client
  // listening there; the probe is named only inside the message.
  XSendEvent(display, DefaultRootWindow(display), False,
             SubstructureRedirectMask | SubstructureNotifyMask, &event);
  XFlush(display);
  const auto deadline = std::chrono::steady_clock::now() + kAnswerTimeout;
  if (!WaitForPropertyChange(display, probe.get(), extents, deadline)) return std::nullopt;
  return ReadExtents(display, probe.get(), extents);
}

// With a frame of left 4, right 4, top 24, bottom 4, an outer 400 x 300 at (100, 50) gives a
// client area of 392 x 272 at (104, 74). An outer width of 5 would leave -3 and is raised to 1.
ClientPlacement PlaceClient(int left, int top, int width, int height,
                            const std::optional<FrameExtents>& frame) {
  if (!frame) {
    return {left, top, std::max(width - kClassicFrameWidth, kSmallestSize),
            std::max(height - kClassicFrameHeight, kSmallestSize)};
  }
  return {left + frame->left, top + frame->top,
          std::max(width - frame->left - frame->right, kSmallestSize),
          std::max(height - frame->top - frame->bottom, kSmallestSize)};
}

}  // namespace x11
