// The two bundled pictures: a leaf in the wind, green as it rises, golden as it falls.
//
// Everything is drawn in integer arithmetic, so the same source gives the same bytes on every
// machine and compiler; the committed pictures are checked against this drawing.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace leaf_art {

inline constexpr int kPictureWidth = 500;
inline constexpr int kPictureHeight = 300;

enum class LeafPicture { kRising, kFalling };
inline constexpr LeafPicture kAllPictures[] = {LeafPicture::kRising, LeafPicture::kFalling};

struct Rgb {
  int r = 0;
  int g = 0;
  int b = 0;
  friend constexpr bool operator==(const Rgb&, const Rgb&) = default;
};

// Pixels row by row from the top, width * height of them, each channel 0..255.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<Rgb> pixels;

  const Rgb& At(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

// The file the animation loads the picture from: "quenla1f.bmp" or "quenla2f.bmp".
std::string_view FileName(LeafPicture which);

// Draws one picture, kPictureWidth by kPictureHeight.
Picture DrawLeafPicture(LeafPicture which);

// A 24-bit, bottom-up BMP with a 40-byte info header.
std::vector<std::uint8_t> EncodeBmp24(const Picture& picture);

}  // namespace leaf_art
