/*
 * Decodes little-endian integers from a byte span, checking the bytes left before each step moves
 * the shared position.
 */
#include "vcl/bmp/byte_reader.h"

#include "vcl/exception.h"

void ByteReader::Require(std::size_t count) const {
  // Compares with what remains, because position_ + count could wrap for a huge count.
  if (count > Remaining()) throw EReadError();
}

std::uint8_t ByteReader::U8() {
  Require(1);
  return bytes_[position_++];
}

std::uint16_t ByteReader::U16() {
  Require(2);
  const std::uint16_t v =
      static_cast<std::uint16_t>(bytes_[position_] | (bytes_[position_ + 1] << 8));
  position_ += 2;
  return v;
}

std::uint32_t ByteReader::U32() {
  const std::uint32_t low = U16();
  return low | (std::uint32_t{U16()} << 16);
}

void ByteReader::Skip(std::size_t count) {
  Require(count);
  position_ += count;
}
