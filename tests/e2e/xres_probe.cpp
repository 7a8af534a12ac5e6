// Counts the X resources held by the client that owns a window, with the X-Resource extension.
//
//   quenla_xres_probe WINDOW_ID
//
// Prints one "TYPE COUNT" line per resource type the client holds (WINDOW, GC, PIXMAP, ...), then
// "PIXMAP_BYTES N". Exit code 1 when the display, the extension or the client cannot be found.
#include <X11/Xlib.h>
#include <X11/extensions/XRes.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

constexpr int kFailed = 1;

using DisplayPtr = std::unique_ptr<Display, int (*)(Display*)>;

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s WINDOW_ID\n", argv[0]);
    return 2;
  }
  const XID window = std::strtoul(argv[1], nullptr, 0);
  DisplayPtr display(XOpenDisplay(nullptr), XCloseDisplay);
  if (!display) return kFailed;
  int event_base = 0, error_base = 0;
  if (!XResQueryExtension(display.get(), &event_base, &error_base)) return kFailed;

  int client_count = 0;
  XResClient* clients = nullptr;
  if (!XResQueryClients(display.get(), &client_count, &clients)) return kFailed;
  XID base = 0;
  bool found = false;
  for (int k = 0; k < client_count; ++k)
    if ((window & ~clients[k].resource_mask) == clients[k].resource_base) {
      base = clients[k].resource_base;
      found = true;
    }
  XFree(clients);
  if (!found) return kFailed;

  int type_count = 0;
  XResType* types = nullptr;
  if (!XResQueryClientResources(display.get(), base, &type_count, &types)) return kFailed;
  for (int k = 0; k < type_count; ++k) {
    char* name = XGetAtomName(display.get(), types[k].resource_type);
    std::printf("%s %u\n", name ? name : "?", types[k].count);
    if (name) XFree(name);
  }
  XFree(types);
  unsigned long pixmap_bytes = 0;
  if (XResQueryClientPixmapBytes(display.get(), base, &pixmap_bytes))
    std::printf("PIXMAP_BYTES %lu\n", pixmap_bytes);
  return 0;
}
