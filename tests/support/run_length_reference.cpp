// A run-length picture expanded whole (run_length_reference.h), written as directly as the format
// reads: a cursor, and a switch over each command.
#include "tests/support/run_length_reference.h"

#include <algorithm>
#include <cstddef>

// Decodes commands into a zero-filled buffer in stored order, bottom row first, then copies the
// rows in reverse to put the top one first. The cursor x, y carries over from command to command,
// and put drops pixels past the row's end instead of wrapping.
std::vector<std::uint8_t> ExpandRunLengthsWhole(int bits, int width, int height,
                                                const std::vector<std::uint8_t>& data) {
  const std::size_t w = static_cast<std::size_t>(width), h = static_cast<std::size_t>(height);
  std::vector<std::uint8_t> bottom_up(w * h, 0);
  std::size_t x = 0, y = 0, at = 0;
  const auto put = [&](std::uint8_t index) {
    if (x < w) bottom_up[y * w + x++] = index;
  };
  while (y < h && at + 2 <= data.size()) {
    const std::uint8_t count = data[at], value = data[at + 1];
    at += 2;
    if (count > 0) {
      for (std::size_t k = 0; k < count; ++k)
        put(bits == 8 ? value : (k % 2 == 0 ? value >> 4 : value & 0xF));
    } else if (value == 0) {
      x = 0;
      ++y;
    } else if (value == 1) {
      break;
    } else if (value == 2) {
      if (at + 2 > data.size()) break;
      x = std::min(w, x + data[at]);
      // A jump clamped to h ends the loop, so put never sees a row outside the buffer.
      y = std::min(h, y + data[at + 1]);
      at += 2;
    } else {
      for (std::size_t k = 0; k < value; ++k) {
        const std::size_t byte = at + (bits == 8 ? k : k / 2);
        if (byte >= data.size()) break;
        put(bits == 8 ? data[byte] : (k % 2 == 0 ? data[byte] >> 4 : data[byte] & 0xF));
      }
      // Literal runs are padded to an even byte count: 5 pixels at 4 bits take 3 bytes plus 1 of
      // padding.
      const std::size_t bytes = bits == 8 ? value : (value + 1u) / 2;
      at += bytes + bytes % 2;
    }
  }
  std::vector<std::uint8_t> top_down(w * h);
  for (std::size_t row = 0; row < h; ++row)
    std::copy_n(bottom_up.begin() + static_cast<std::ptrdiff_t>((h - 1 - row) * w), w,
                top_down.begin() + static_cast<std::ptrdiff_t>(row * w));
  return top_down;
}
