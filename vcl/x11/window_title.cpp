/*
 * Turns a title into two byte strings, a legacy one and a UTF-8 one, and replaces four window
 * properties with them. The last requests may stay in Xlib's buffer until something flushes it, as
 * the end of a ServerGrab does.
 */
#include "vcl/x11/window_title.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include "vcl/unicode.h"

namespace x11 {

namespace {

constexpr char32_t kLastLatin1 = 0xFF;
constexpr char kUtf8SegmentStart[] = "\x1b%G";
constexpr char kUtf8SegmentEnd[] = "\x1b%@";
constexpr int kBytes = 8;

void SetProperty(Display* display, Window window, Atom property, Atom type,
                 std::string_view bytes) {
  XChangeProperty(display, window, property, type, kBytes, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(bytes.data()),
                  static_cast<int>(bytes.size()));
}

}  // namespace

LegacyTitle LegacyTitleOf(std::string_view utf8) {
  const std::u32string text = DecodeUtf8(utf8);
  LegacyTitle title{false, {}};
  bool in_utf8_segment = false;
  std::u32string run;
  // Runs one step past the last character, which counts as Latin-1, so that a segment still open
  // at the end gets its closing escape. For "aЖb" the bytes are a, ESC % G, D0 96, ESC % @, b.
  for (std::size_t at = 0; at <= text.size(); ++at) {
    const bool latin1 = at == text.size() || text[at] <= kLastLatin1;
    if (in_utf8_segment && latin1) {
      title.bytes += kUtf8SegmentStart + EncodeUtf8(run) + kUtf8SegmentEnd;
      run.clear();
      in_utf8_segment = false;
    }
    if (at == text.size()) break;
    if (latin1) {
      title.bytes += static_cast<char>(text[at]);
    } else {
      // Stays set: one such character changes the type of the whole title.
      title.compound_text = true;
      in_utf8_segment = true;
      run += text[at];
    }
  }
  return title;
}

void SetWindowTitle(Display* display, Window window, std::string_view utf8) {
  const LegacyTitle legacy = LegacyTitleOf(utf8);
  const Atom legacy_type =
      legacy.compound_text ? XInternAtom(display, "COMPOUND_TEXT", False) : XA_STRING;
  const Atom utf8_type = XInternAtom(display, "UTF8_STRING", False);
  // Both forms thus come from the same decoded text, even for malformed input.
  const std::string valid = EncodeUtf8(DecodeUtf8(utf8));
  SetProperty(display, window, XA_WM_NAME, legacy_type, legacy.bytes);
  SetProperty(display, window, XA_WM_ICON_NAME, legacy_type, legacy.bytes);
  SetProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False), utf8_type, valid);
  SetProperty(display, window, XInternAtom(display, "_NET_WM_ICON_NAME", False), utf8_type, valid);
}

}  // namespace x11
