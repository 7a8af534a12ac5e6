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

// The file the animation loads the picture from, as the build names it (application_names.h).
std::string_view FileName(LeafPicture which);

// Draws one picture, kPictureWidth by kPictureHeight.
Picture DrawLeafPicture(LeafPicture which);

// A 24-bit, bottom-up BMP with a 40-byte info header.
std::vector<std::uint8_t> EncodeBmp24(const Picture& picture);

// ---- the installer's pictures ----------------------------------------------------------------

// The Windows installer's welcome and finish pages' picture and its inner pages' header, at the
// sizes its pages show them unscaled; both leaves in one sky.
enum class InstallerPicture { kWizard, kHeader };
inline constexpr InstallerPicture kAllInstallerPictures[] = {InstallerPicture::kWizard,
                                                             InstallerPicture::kHeader};
inline constexpr int kInstallerWizardWidth = 164;
inline constexpr int kInstallerWizardHeight = 314;
inline constexpr int kInstallerHeaderWidth = 150;
inline constexpr int kInstallerHeaderHeight = 57;

// Where the picture lands under the assets folder.
std::string_view FileName(InstallerPicture which);

Picture DrawInstallerPicture(InstallerPicture which);

// ---- the application's icon ------------------------------------------------------------------

// Straight (not premultiplied) alpha, each channel 0..255; alpha 0 is fully transparent.
struct Rgba {
  int r = 0;
  int g = 0;
  int b = 0;
  int a = 0;
  friend constexpr bool operator==(const Rgba&, const Rgba&) = default;
};

// A square icon, pixels row by row from the top.
struct Icon {
  int size = 0;
  std::vector<Rgba> pixels;

  const Rgba& At(int x, int y) const { return pixels[static_cast<std::size_t>(y * size + x)]; }
};

// The sizes installed for the desktop, and the ones the Windows program carries.
inline constexpr int kDesktopIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};
inline constexpr int kWindowsIconSizes[] = {16, 32, 48, 256};
// The sizes the program hands its windows for the title bar and the task list, which window
// managers pick from.
inline constexpr int kWindowIconSizes[] = {16, 32, 48};
// The sizes the page adds for itself: its touch icon (180, a phone's home screen) and the two
// its web manifest must have to be installable (an installed page's launcher and splash).
inline constexpr int kWebIconSizes[] = {180, 192, 512};

// The rising leaf alone on a transparent square, size by size pixels, 16 <= size <= 512.
Icon DrawLeafIcon(int size);

}  // namespace leaf_art
