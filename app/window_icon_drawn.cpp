#include <cstdint>

#include "app/window_icon.h"
#include "assets/leaf_drawing.h"

namespace {

// The icon as the class layer takes it: four bytes a pixel, R, G, B, A.
backend::IconImage IconImageOf(const leaf_art::Icon& icon) {
  backend::IconImage image{icon.size, {}};
  image.rgba.reserve(icon.pixels.size() * 4);
  for (const leaf_art::Rgba& p : icon.pixels)
    image.rgba.insert(image.rgba.end(),
                      {static_cast<std::uint8_t>(p.r), static_cast<std::uint8_t>(p.g),
                       static_cast<std::uint8_t>(p.b), static_cast<std::uint8_t>(p.a)});
  return image;
}

}  // namespace

std::vector<backend::IconImage> WindowIcon() {
  std::vector<backend::IconImage> icon;
  for (int size : leaf_art::kWindowIconSizes)
    icon.push_back(IconImageOf(leaf_art::DrawLeafIcon(size)));
  return icon;
}
