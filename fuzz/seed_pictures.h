// The fuzzer's seed pictures, named by what each one holds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct SeedPicture {
  std::string name;
  std::vector<std::uint8_t> bytes;
};

std::vector<SeedPicture> SeedPictures();
