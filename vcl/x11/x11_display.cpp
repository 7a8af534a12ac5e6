#include "vcl/x11/x11_display.h"

#include <sys/select.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "vcl/backend.h"

namespace x11 {

namespace {

constexpr int kExitDisplayLost = 1;
constexpr int kExitNoDisplay = 1;
constexpr double kMillimetresPerInch = 25.4;
constexpr std::string_view kXftDpi = "Xft.dpi:";

int OnDisplayLost(Display*) {
  std::fputs("quenla: the connection to the X display was lost\n", stderr);
  // No clean-up: every destructor would talk to the dead display.
  std::_Exit(kExitDisplayLost);
}

[[noreturn]] void ExitWithoutDisplay(const std::string& reason) {
  std::fprintf(stderr, "quenla: %s\n", reason.c_str());
  std::exit(kExitNoDisplay);
}

}  // namespace

Display* OpenDisplayOrExit() {
  const char* name = std::getenv("DISPLAY");
  const std::string shown = name && *name ? name : "";
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    if (!name) ExitWithoutDisplay("cannot open display (DISPLAY is not set)");
    if (shown.empty()) ExitWithoutDisplay("cannot open display (DISPLAY is empty)");
    ExitWithoutDisplay("cannot open display " + shown);
  }
  // The lowest free descriptor went to the connection: one this high means every one below
  // FD_SETSIZE was already open when the program started. Closing descriptors it was handed is
  // not the program's to do, so it says why it cannot run.
  const int connection = ConnectionNumber(display);
  if (connection >= FD_SETSIZE) {
    XCloseDisplay(display);
    ExitWithoutDisplay("cannot use display " + shown + ": its connection got file descriptor " +
                       std::to_string(connection) + ", and only those below " +
                       std::to_string(FD_SETSIZE) +
                       " can be waited on (too many descriptors were inherited open)");
  }
  return display;
}

void ExitWhenDisplayIsLost(Display*) { XSetIOErrorHandler(OnDisplayLost); }

std::optional<int> XftDpiFromResources(std::string_view resources) {
  std::size_t at = 0;
  while (at < resources.size()) {
    std::size_t end = resources.find('\n', at);
    if (end == std::string_view::npos) end = resources.size();
    std::string_view line = resources.substr(at, end - at);
    at = end + 1;
    if (!line.starts_with(kXftDpi)) continue;
    line.remove_prefix(kXftDpi.size());
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    double value = 0;
    const auto [rest, error] = std::from_chars(line.data(), line.data() + line.size(), value);
    if (error != std::errc() || !(value > 0)) return std::nullopt;
    return static_cast<int>(std::lround(value));
  }
  return std::nullopt;
}

int DisplayPixelsPerInch(Display* display) {
  if (const char* resources = XResourceManagerString(display))
    if (auto dpi = XftDpiFromResources(resources)) return *dpi;
  const int screen = DefaultScreen(display);
  const int millimetres = DisplayHeightMM(display, screen);
  if (millimetres <= 0) return kDesignPixelsPerInch;
  return static_cast<int>(
      std::lround(DisplayHeight(display, screen) * kMillimetresPerInch / millimetres));
}

}  // namespace x11
