// A small X client for the end-to-end tests: lists windows, captures them, and asks them to close.
//
//   x11_probe list                    one line per viewable top-level window, then one for each
//                                     window inside it, outermost first:
//                                     "top|child ID X Y WIDTH HEIGHT NAME" (X, Y: on the screen)
//   x11_probe main CAPTION            the viewable top-level window of that caption, its client
//                                     area and the button inside it, one "main|client|button ID X
//                                     Y WIDTH HEIGHT" line each; exit 3 and a message on stderr
//                                     when any of them is not there or not viewable yet
//   x11_probe shot ID OUT.ppm         the window's contents as binary PPM (P6)
//   x11_probe close ID                the window manager's close request (WM_DELETE_WINDOW)
//   x11_probe depth                   the default depth and the screen's size in pixels and mm
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kUsage = 2;
constexpr int kFailed = 1;
constexpr int kNotThere = 3;

using DisplayPtr = std::unique_ptr<Display, int (*)(Display*)>;

std::string NameOf(Display* d, Window w) {
  XTextProperty text{};
  std::string name;
  Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
  Atom net_name = XInternAtom(d, "_NET_WM_NAME", False);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(d, w, net_name, 0, 1024, False, utf8, &type, &format, &count, &after,
                         &data) == Success &&
      data) {
    name.assign(reinterpret_cast<char*>(data), count);
    XFree(data);
    if (!name.empty()) return name;
  }
  if (XGetWMName(d, w, &text) && text.value) {
    name.assign(reinterpret_cast<char*>(text.value), text.nitems);
    XFree(text.value);
  }
  return name;
}

bool Viewable(Display* d, Window w) {
  XWindowAttributes a{};
  return XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable;
}

void PrintWindow(Display* d, const char* kind, Window w) {
  XWindowAttributes a{};
  if (!XGetWindowAttributes(d, w, &a) || a.map_state != IsViewable) return;
  int x = 0, y = 0;
  Window child = 0;
  XTranslateCoordinates(d, w, DefaultRootWindow(d), 0, 0, &x, &y, &child);
  std::printf("%s %lu %d %d %d %d %s\n", kind, w, x, y, a.width, a.height, NameOf(d, w).c_str());
}

std::vector<Window> ChildrenOf(Display* d, Window w) {
  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  std::vector<Window> result;
  if (XQueryTree(d, w, &root, &parent, &children, &count) && children) {
    result.assign(children, children + count);
    XFree(children);
  }
  return result;
}

void ListInside(Display* d, Window w) {
  for (Window child : ChildrenOf(d, w)) {
    PrintWindow(d, "child", child);
    ListInside(d, child);
  }
}

int List(Display* d) {
  for (Window top : ChildrenOf(d, DefaultRootWindow(d))) {
    XWindowAttributes a{};
    if (!XGetWindowAttributes(d, top, &a) || a.map_state != IsViewable) continue;
    PrintWindow(d, "top", top);
    ListInside(d, top);
  }
  return 0;
}

// The main window answers only in full: a window that is mapped but whose client area or button
// is not yet would make a test click or read where nothing is.
int Main(Display* d, const std::string& caption) {
  for (Window top : ChildrenOf(d, DefaultRootWindow(d))) {
    if (!Viewable(d, top) || NameOf(d, top) != caption) continue;
    std::vector<Window> clients = ChildrenOf(d, top);
    if (clients.empty() || !Viewable(d, clients.front())) {
      std::fprintf(stderr, "x11_probe: the window \"%s\" has no viewable client area yet\n",
                   caption.c_str());
      return kNotThere;
    }
    std::vector<Window> buttons = ChildrenOf(d, clients.front());
    if (buttons.empty() || !Viewable(d, buttons.front())) {
      std::fprintf(stderr, "x11_probe: the window \"%s\" has no viewable button yet\n",
                   caption.c_str());
      return kNotThere;
    }
    PrintWindow(d, "main", top);
    PrintWindow(d, "client", clients.front());
    PrintWindow(d, "button", buttons.front());
    return 0;
  }
  std::fprintf(stderr, "x11_probe: no viewable window \"%s\"\n", caption.c_str());
  return kNotThere;
}

// The channel value (0..255) of a pixel under a mask.
unsigned Channel(unsigned long pixel, unsigned long mask) {
  if (!mask) return 0;
  int shift = 0;
  while (!((mask >> shift) & 1)) ++shift;
  const unsigned long max = mask >> shift;
  return static_cast<unsigned>(((pixel & mask) >> shift) * 255 / max);
}

int Shot(Display* d, Window w, const char* path) {
  XWindowAttributes a{};
  if (!XGetWindowAttributes(d, w, &a)) return kFailed;
  XImage* image = XGetImage(d, w, 0, 0, static_cast<unsigned>(a.width),
                            static_cast<unsigned>(a.height), AllPlanes, ZPixmap);
  if (!image) return kFailed;
  const bool direct = a.visual->c_class == TrueColor || a.visual->c_class == DirectColor;
  std::vector<XColor> colours;
  if (!direct) {
    colours.resize(static_cast<std::size_t>(a.visual->map_entries));
    for (std::size_t k = 0; k < colours.size(); ++k) colours[k].pixel = k;
    XQueryColors(d, a.colormap, colours.data(), static_cast<int>(colours.size()));
  }
  std::vector<unsigned char> rgb;
  rgb.reserve(static_cast<std::size_t>(a.width) * a.height * 3);
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) {
      const unsigned long p = XGetPixel(image, x, y);
      if (direct) {
        rgb.push_back(static_cast<unsigned char>(Channel(p, a.visual->red_mask)));
        rgb.push_back(static_cast<unsigned char>(Channel(p, a.visual->green_mask)));
        rgb.push_back(static_cast<unsigned char>(Channel(p, a.visual->blue_mask)));
      } else {
        const XColor& c = colours[p < colours.size() ? p : 0];
        rgb.push_back(static_cast<unsigned char>(c.red >> 8));
        rgb.push_back(static_cast<unsigned char>(c.green >> 8));
        rgb.push_back(static_cast<unsigned char>(c.blue >> 8));
      }
    }
  XDestroyImage(image);
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> out(std::fopen(path, "wb"), std::fclose);
  if (!out) return kFailed;
  std::fprintf(out.get(), "P6\n%d %d\n255\n", a.width, a.height);
  std::fwrite(rgb.data(), 1, rgb.size(), out.get());
  return 0;
}

int Close(Display* d, Window w) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = w;
  e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  XSendEvent(d, w, False, NoEventMask, &e);
  XSync(d, False);
  return 0;
}

int PrintScreen(Display* d) {
  const int s = DefaultScreen(d);
  std::printf("%d %d %d %d %d\n", DefaultDepth(d, s), DisplayWidth(d, s), DisplayHeight(d, s),
              DisplayWidthMM(d, s), DisplayHeightMM(d, s));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s list | main CAPTION | shot ID OUT.ppm | close ID | depth\n",
                 argv[0]);
    return kUsage;
  }
  DisplayPtr display(XOpenDisplay(nullptr), XCloseDisplay);
  if (!display) {
    std::fprintf(stderr, "x11_probe: cannot open the display\n");
    return kFailed;
  }
  const std::string command = argv[1];
  if (command == "list") return List(display.get());
  if (command == "depth") return PrintScreen(display.get());
  if (command == "main" && argc == 3) return Main(display.get(), argv[2]);
  if (argc >= 3) {
    const Window w = std::strtoul(argv[2], nullptr, 0);
    if (command == "shot" && argc == 4) return Shot(display.get(), w, argv[3]);
    if (command == "close") return Close(display.get(), w);
  }
  std::fprintf(stderr, "x11_probe: bad arguments\n");
  return kUsage;
}
