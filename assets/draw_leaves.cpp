// Draws the two bundled pictures into a folder: quenla_draw_leaves OUTDIR
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "assets/leaf_drawing.h"

namespace {

constexpr int kUsageError = 2;

bool WriteBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  file.close();
  return static_cast<bool>(file);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTDIR\n", argc > 0 ? argv[0] : "quenla_draw_leaves");
    return kUsageError;
  }
  const std::filesystem::path folder = argv[1];
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  for (leaf_art::LeafPicture which : leaf_art::kAllPictures) {
    const std::filesystem::path path = folder / std::string(leaf_art::FileName(which));
    if (!WriteBytes(path, leaf_art::EncodeBmp24(leaf_art::DrawLeafPicture(which)))) {
      std::fprintf(stderr, "cannot write %s\n", path.string().c_str());
      return EXIT_FAILURE;
    }
    std::printf("%s\n", path.string().c_str());
  }
  return EXIT_SUCCESS;
}
