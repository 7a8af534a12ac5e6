// Writes the main window's design, from the layout the program builds its form from, as a CMake
// script that the page's index.html is configured with (CMakeLists.txt): the window the page
// paints first, before the program runs, and the window the program then takes over agree by
// construction. Run at build time under node, the web tree's emulator.
//
//   quenla_page_layout OUTPUT.cmake
//
// It sets QUENLA_PAGE_CAPTION (the caption, as HTML text), QUENLA_PAGE_CLIENT_WIDTH and
// QUENLA_PAGE_CLIENT_HEIGHT (the client area in CSS pixels, as the web backend makes it) and
// QUENLA_PAGE_BUTTONS (the buttons' markup, in order, each at its designed place).
#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>

#include "app/unit1.h"
#include "vcl/backend.h"

namespace {

constexpr int kUsage = 2;

std::string HtmlText(std::string_view text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// A CMake bracket argument, which takes any text as it is but its closing bracket.
std::string Bracketed(std::string_view text) {
  std::string equals = "=";
  while (text.find("]" + equals + "]") != std::string_view::npos) equals += "=";
  return "[" + equals + "[" + std::string(text) + "]" + equals + "]";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: quenla_page_layout OUTPUT.cmake\n");
    return kUsage;
  }
  const FormLayout<TForm1>& layout = TForm1::Layout();
  // The page is at the design density: the layout stands unscaled, and the client area is the
  // outer size less the classic frame, as the web backend's form takes it.
  static_assert(kDesignPixelsPerInch == 96, "a page's density is CSS's");
  std::string buttons;
  for (const ButtonLayout<TForm1>& b : layout.buttons) {
    // The layout's captions are English, in a window whose other texts are French.
    buttons += "<button type=\"button\" id=\"" + HtmlText(b.name) +
               "\" lang=\"en\" style=\"left: " + std::to_string(b.left) +
               "px; top: " + std::to_string(b.top) + "px; width: " + std::to_string(b.width) +
               "px; height: " + std::to_string(b.height) + "px\">" + HtmlText(b.caption) +
               "</button>";
  }
  std::ofstream out(argv[1], std::ios::binary);
  out << "# Written by quenla_page_layout from the main window's layout.\n"
      << "set(QUENLA_PAGE_CAPTION " << Bracketed(HtmlText(layout.caption)) << ")\n"
      << "set(QUENLA_PAGE_CLIENT_WIDTH " << layout.width - kClassicFrameWidth << ")\n"
      << "set(QUENLA_PAGE_CLIENT_HEIGHT " << layout.height - kClassicFrameHeight << ")\n"
      << "set(QUENLA_PAGE_BUTTONS " << Bracketed(buttons) << ")\n";
  out.close();
  if (!out) {
    std::fprintf(stderr, "quenla_page_layout: cannot write %s\n", argv[1]);
    return kUsage;
  }
  return 0;
}
