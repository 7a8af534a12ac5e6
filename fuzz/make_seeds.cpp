// Writes the fuzzer's seed corpus: small valid pictures of each kind the test writer makes, and
// a few broken ones next to them, so that fuzzing starts on both sides of every check.
//
// Usage: quenla_fuzz_seeds OUT_DIR
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/seed_pictures.h"
#include "tests/support/bmp_writer.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUT_DIR\n", argv[0]);
    return 2;
  }
  const std::filesystem::path out_dir(argv[1]);
  std::filesystem::create_directories(out_dir);
  int written = 0;
  for (const SeedPicture& seed : SeedPictures()) {
    WriteFile((out_dir / (seed.name + ".bmp")).string(), seed.bytes);
    ++written;
  }
  std::printf("%d seeds in %s\n", written, out_dir.string().c_str());
  return 0;
}
