// Draws the two bundled pictures, the icon files and the Windows installer's pictures into a
// folder: quenla_draw_leaves OUTDIR
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "assets/icon_files.h"
#include "assets/leaf_drawing.h"

namespace {

// Each output is drawn and encoded in memory, then passed through Write, which reports the path
// and tells main whether to go on. The first failed write ends the run with EXIT_FAILURE, leaving
// files already written in place. Pictures come first, then the desktop icons, whose loop also
// gathers the images for the .ico, and last the web icons.
constexpr int kUsageError = 2;

bool WriteBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  // Closing before the test flushes buffered bytes, so a failure at that late point also yields
  // false, as does a failed open.
  file.close();
  return static_cast<bool>(file);
}

bool Write(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  if (!WriteBytes(path, bytes)) {
    std::fprintf(stderr, "cannot write %s\n", path.string().c_str());
    return false;
  }
  std::printf("%s\n", path.string().c_str());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTDIR\n", argc > 0 ? argv[0] : "quenla_draw_leaves");
    return kUsageError;
  }
  const std::filesystem::path folder = argv[1];
  std::error_code error;
  // With an error_code these calls don't throw on a filesystem error; the code is not read, so a
  // missing folder shows up as a failed Write below.
  std::filesystem::create_directories(folder, error);
  std::filesystem::create_directories(folder / "icons", error);
  std::filesystem::create_directories(folder / "installer", error);
  for (leaf_art::LeafPicture which : leaf_art::kAllPictures) {
    const std::filesystem::path path = folder / std::string(leaf_art::FileName(which));
    if (!Write(path, leaf_art::EncodeBmp24(leaf_art::DrawLeafPicture(which)))) return EXIT_FAILURE;
  }
  for (leaf_art::InstallerPicture which : leaf_art::kAllInstallerPictures) {
    const std::filesystem::path path = folder / std::string(leaf_art::FileName(which));
    if (!Write(path, leaf_art::EncodeBmp24(leaf_art::DrawInstallerPicture(which))))
      return EXIT_FAILURE;
  }
  std::vector<leaf_art::Icon> windows_icons;
  for (int size : leaf_art::kDesktopIconSizes) {
    leaf_art::Icon icon = leaf_art::DrawLeafIcon(size);
    if (!Write(folder / leaf_art::DesktopIconFileName(size), leaf_art::EncodePng(icon)))
      return EXIT_FAILURE;
    // Only sizes in both lists reach the .ico, in desktop order. The move must follow EncodePng,
    // which still needs the pixels.
    if (std::ranges::find(leaf_art::kWindowsIconSizes, size) !=
        std::end(leaf_art::kWindowsIconSizes))
      windows_icons.push_back(std::move(icon));
  }
  if (!Write(folder / leaf_art::kWindowsIconFileName, leaf_art::EncodeIco(windows_icons)))
    return EXIT_FAILURE;
  for (int size : leaf_art::kWebIconSizes) {
    if (!Write(folder / leaf_art::DesktopIconFileName(size),
               leaf_art::EncodePng(leaf_art::DrawLeafIcon(size))))
      return EXIT_FAILURE;
  }
  return EXIT_SUCCESS;
}
