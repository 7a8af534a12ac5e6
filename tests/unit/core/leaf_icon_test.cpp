// The application's icon as drawn, apart from the files it is written to (unit/icons/):
// this runs in every build, the Windows one under Wine included.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>

#include "assets/leaf_drawing.h"

namespace {

using leaf_art::Rgba;

// At every size the icon is a green leaf across a transparent square: opaque green in the
// middle, nothing in the corners away from the leaf, and some pixels partly covered at its edge.
TEST(LeafIcon, IsAnOpaqueGreenLeafOnATransparentSquare) {
  for (int size : leaf_art::kDesktopIconSizes) {
    const leaf_art::Icon icon = leaf_art::DrawLeafIcon(size);
    ASSERT_EQ(icon.pixels.size(), static_cast<std::size_t>(size * size));
    const Rgba& middle = icon.At(size / 2, size / 2);
    EXPECT_EQ(middle.a, 255) << size;
    EXPECT_GT(middle.g, middle.r + 40) << size;
    EXPECT_GT(middle.g, middle.b + 40) << size;
    EXPECT_EQ(icon.At(0, 0).a, 0) << size << " upper left";
    EXPECT_EQ(icon.At(size - 1, size - 1).a, 0) << size << " lower right";
    // The iterator form: the web tree's C++ library has no ranges::count_if.
    const auto partial = std::count_if(icon.pixels.begin(), icon.pixels.end(),
                                       [](const Rgba& p) { return p.a > 0 && p.a < 255; });
    EXPECT_GT(partial, size / 2) << size << ": a smooth edge";
  }
}

}  // namespace
