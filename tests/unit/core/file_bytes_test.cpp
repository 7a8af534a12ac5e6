// A picture's bytes start on a cache line, however large, and stay there as they grow.
#include "vcl/files/file_bytes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace {

bool OnACacheLine(const FileBytes& bytes) {
  return reinterpret_cast<std::uintptr_t>(bytes.data()) %
             static_cast<std::size_t>(kFileBytesAlignment) ==
         0;
}

TEST(FileBytes, StartOnACacheLineAtEverySize) {
  // Small blocks, the bundled pictures' rows, and a block beyond the heaps' large-block limits.
  for (const std::size_t size : {std::size_t{1}, std::size_t{63}, std::size_t{4097},
                                 std::size_t{450'000}, std::size_t{5} << 20}) {
    SCOPED_TRACE(size);
    FileBytes bytes(size);
    EXPECT_TRUE(OnACacheLine(bytes));
    std::memset(bytes.data(), 0xA5, size);  // every byte is the block's own
    EXPECT_EQ(bytes.front(), 0xA5);
    EXPECT_EQ(bytes.back(), 0xA5);
    bytes.resize(2 * size + 1);
    EXPECT_TRUE(OnACacheLine(bytes));
    EXPECT_EQ(bytes[size - 1], 0xA5);  // kept across the move to a larger block
  }
}

}  // namespace
