// Writes the two pictures of a run into a folder, for the sanitizer build's whole runs: the
// pictures differ in size and colours, and the first is smaller than its 500 by 300 frame and
// the second larger, so a run both enlarges and shrinks.
//
// Usage: quenla_write_run_pictures DIR
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "tests/support/bmp_writer.h"

namespace {

std::vector<TColor> Checkers(int width, int height, TColor a, TColor b) {
  std::vector<TColor> pixels;
  pixels.reserve(static_cast<std::size_t>(width) * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) pixels.push_back(((x / 7 + y / 5) % 2) ? a : b);
  return pixels;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
    return 2;
  }
  const std::filesystem::path dir(argv[1]);
  std::filesystem::create_directories(dir);
  WriteFile((dir / "quenla1f.bmp").string(),
            MakeBmp24(123, 77, Checkers(123, 77, RGB(200, 40, 10), RGB(10, 90, 30))));
  WriteFile((dir / "quenla2f.bmp").string(),
            MakeBmp24(611, 341, Checkers(611, 341, RGB(250, 250, 0), RGB(0, 0, 120))));
  return 0;
}
