#include "vcl/x11/x11_display.h"

#include <errno.h>
#include <sys/select.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "vcl/backend.h"
#include "vcl/messages.h"

namespace x11 {

namespace {

constexpr int kExitDisplayLost = 1;
constexpr int kExitNoDisplay = 1;
constexpr double kMillimetresPerInch = 25.4;
constexpr std::string_view kXftDpi = "Xft.dpi:";
// The densities believed, whether an Xft.dpi setting or the screen's size gives them: a quarter
// to ten times the designed 96. Outside them the button shrinks to a pixel or outgrows any
// screen, and the rounding may overflow: the value is taken for a mistake, as none.
constexpr double kLeastDensity = 24;
constexpr double kMostDensity = 960;

// The density rounded, when it is within the believed ones (NaN fails both comparisons; an
// infinity, the second).
std::optional<int> BelievedDensity(double dpi) {
  if (!(dpi >= kLeastDensity && dpi <= kMostDensity)) return std::nullopt;
  return static_cast<int>(std::lround(dpi));
}

std::string_view WithoutBlanks(std::string_view text) {
  constexpr std::string_view kBlanks = " \t";
  const std::size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// A message on the standard error after the program's name, as it was started.
void Say(std::string_view text) {
  std::fprintf(stderr, "%s%.*s%.*s\n", program_invocation_short_name,
               static_cast<int>(msg::kAfterProgramName.size()), msg::kAfterProgramName.data(),
               static_cast<int>(text.size()), text.data());
}

int OnDisplayLost(Display*) {
  Say(msg::kDisplayLost);
  // No clean-up: every destructor would talk to the dead display.
  std::_Exit(kExitDisplayLost);
}

[[noreturn]] void ExitWithoutDisplay(std::string_view reason) {
  Say(reason);
  std::exit(kExitNoDisplay);
}

// Replaces the first "%d" of `pattern` by `value`.
std::string WithNumber(std::string pattern, int value) {
  if (auto at = pattern.find("%d"); at != std::string::npos)
    pattern.replace(at, 2, std::to_string(value));
  return pattern;
}

}  // namespace

Display* OpenDisplayOrExit() {
  const char* name = std::getenv("DISPLAY");
  const std::string shown = name && *name ? name : "";
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    if (!name) ExitWithoutDisplay(msg::kDisplayNotSet);
    if (shown.empty()) ExitWithoutDisplay(msg::kDisplayEmpty);
    ExitWithoutDisplay(FormatMessageText(msg::kCannotOpenDisplay, shown));
  }
  // The lowest free descriptor went to the connection: one this high means every one below
  // FD_SETSIZE was already open when the program started. Closing descriptors it was handed is
  // not the program's to do, so it says why it cannot run.
  const int connection = ConnectionNumber(display);
  if (connection >= FD_SETSIZE) {
    XCloseDisplay(display);
    // The numbers first: the display's name, put in last, is not searched.
    const std::string pattern =
        WithNumber(WithNumber(std::string(msg::kDisplayDescriptorTooHigh), connection), FD_SETSIZE);
    ExitWithoutDisplay(FormatMessageText(pattern, shown));
  }
  return display;
}

void ExitWhenDisplayIsLost() { XSetIOErrorHandler(OnDisplayLost); }

std::optional<int> XftDpiFromResources(std::string_view resources) {
  std::size_t at = 0;
  while (at < resources.size()) {
    std::size_t end = resources.find('\n', at);
    if (end == std::string_view::npos) end = resources.size();
    std::string_view line = resources.substr(at, end - at);
    at = end + 1;
    if (!line.starts_with(kXftDpi)) continue;
    line = WithoutBlanks(line.substr(kXftDpi.size()));
    double value = 0;
    const char* const end_of_value = line.data() + line.size();
    const auto [rest, error] = std::from_chars(line.data(), end_of_value, value);
    if (error != std::errc() || rest != end_of_value) return std::nullopt;
    return BelievedDensity(value);
  }
  return std::nullopt;
}

std::optional<int> DensityFromScreenSize(int pixels, int millimetres) {
  if (pixels <= 0 || millimetres <= 0) return std::nullopt;
  return BelievedDensity(pixels * kMillimetresPerInch / millimetres);
}

int DisplayPixelsPerInch(Display* display) {
  if (const char* resources = XResourceManagerString(display))
    if (auto dpi = XftDpiFromResources(resources)) return *dpi;
  const int screen = DefaultScreen(display);
  return DensityFromScreenSize(DisplayHeight(display, screen), DisplayHeightMM(display, screen))
      .value_or(kDesignPixelsPerInch);
}

}  // namespace x11
