// Value types shared by the whole class layer: colours, pixels and rectangles.
#pragma once

#include <algorithm>
#include <cstdint>

// A colour as the window system stores it: 0x00BBGGRR. Values with the top byte set name a
// system colour, resolved by the backend at drawing time.
using TColor = std::uint32_t;

// A pixel as it sits in a 32-bit frame buffer on every backend: 0x00RRGGBB, that is the bytes
// B, G, R, 0 in memory. X11 TrueColor images and 32-bit device-independent bitmaps share it.
using Pixel32 = std::uint32_t;

// The 24 bits of a colour, or of a pixel, that hold its red, green and blue; the top byte holds
// none of them.
inline constexpr std::uint32_t kRgbMask = 0x00FFFFFFu;

inline constexpr TColor kSystemColorFlag = 0x80000000u;
inline constexpr TColor clBlack = 0x00000000u;
inline constexpr TColor clWhite = 0x00FFFFFFu;
inline constexpr TColor clBtnFace = kSystemColorFlag | 15u;    // COLOR_BTNFACE
inline constexpr TColor clWindowText = kSystemColorFlag | 8u;  // COLOR_WINDOWTEXT

constexpr bool IsSystemColor(TColor c) { return (c & kSystemColorFlag) != 0; }
constexpr std::uint8_t GetRValue(TColor c) { return static_cast<std::uint8_t>(c); }
constexpr std::uint8_t GetGValue(TColor c) { return static_cast<std::uint8_t>(c >> 8); }
constexpr std::uint8_t GetBValue(TColor c) { return static_cast<std::uint8_t>(c >> 16); }
constexpr TColor RGB(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return TColor{r} | (TColor{g} << 8) | (TColor{b} << 16);
}

// The button face of a light desktop, Windows's own by default: what clBtnFace is where the
// system does not give it (the FLTK and the off-screen windows).
inline constexpr TColor kButtonFaceColor = RGB(240, 240, 240);

// Swaps red and blue: a plain (non-system) TColor to a frame-buffer pixel and back.
constexpr Pixel32 ColorToPixel(TColor c) {
  return ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}
constexpr TColor PixelToColor(Pixel32 p) { return ColorToPixel(p); }

// Left and top are inclusive, right and bottom exclusive; y grows downwards.
struct TRect {
  std::int32_t Left = 0;
  std::int32_t Top = 0;
  std::int32_t Right = 0;
  std::int32_t Bottom = 0;

  constexpr std::int32_t Width() const { return Right - Left; }
  constexpr std::int32_t Height() const { return Bottom - Top; }
  constexpr bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
  constexpr bool Contains(std::int32_t x, std::int32_t y) const {
    return x >= Left && x < Right && y >= Top && y < Bottom;
  }
  friend constexpr bool operator==(const TRect&, const TRect&) = default;
};

constexpr TRect Rect(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) {
  return TRect{left, top, right, bottom};
}

// The common part of two rectangles; empty (and normalised to zero size) when they do not meet.
constexpr TRect Intersect(const TRect& a, const TRect& b) {
  TRect r{std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
          std::min(a.Bottom, b.Bottom)};
  if (r.IsEmpty()) return TRect{r.Left, r.Top, r.Left, r.Top};
  return r;
}
