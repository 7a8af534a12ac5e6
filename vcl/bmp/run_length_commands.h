// The commands of BI_RLE8 and BI_RLE4 pixel data as they are stored: what the reader decodes
// (vcl/bmp/run_lengths.cpp) and what a writer of such data encodes.
//
// The data is a series of two-byte commands, a count and a value: a count above zero repeats the
// value (two alternating nibbles for RLE4) count times; a zero count escapes, and the value then
// says what follows: end of line, end of picture, a delta move (two more bytes, the distances
// right and up), or, from 3 to 255, an absolute run of that many pixels, their indices padded to
// an even number of bytes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace run_length {

inline constexpr std::uint8_t kEscape = 0;  // the count that makes the value a code
inline constexpr std::uint8_t kEndOfLine = 0;
inline constexpr std::uint8_t kEndOfPicture = 1;
inline constexpr std::uint8_t kDelta = 2;
inline constexpr std::uint8_t kFirstAbsoluteRun = 3;  // the fewest pixels an absolute run holds

inline constexpr std::size_t kCommandBytes = 2;
inline constexpr std::size_t kDeltaBytes = 4;  // the command, then right and up

// The index bytes an absolute run of `pixels` holds, and the whole command's size, padding
// included.
constexpr std::size_t AbsoluteDataBytes(std::uint8_t pixels, bool four_bit) {
  return four_bit ? (pixels + 1u) / 2 : pixels;
}
constexpr std::size_t AbsoluteCommandBytes(std::uint8_t pixels, bool four_bit) {
  const std::size_t data = AbsoluteDataBytes(pixels, four_bit);
  return kCommandBytes + data + data % 2;
}

}  // namespace run_length
