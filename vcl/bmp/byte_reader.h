// A little-endian reader over a byte range, for the BMP reader's headers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

// Every read is checked: reading past the end raises EReadError, the failure of a file that ends
// before the part of it the reader needs.
class ByteReader {
 public:
  explicit ByteReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  std::size_t Position() const { return position_; }
  std::size_t Remaining() const { return bytes_.size() - position_; }

  std::uint8_t U8();
  std::uint16_t U16();
  std::uint32_t U32();
  std::int32_t I32() { return static_cast<std::int32_t>(U32()); }
  void Skip(std::size_t count);

 private:
  void Require(std::size_t count) const;

  std::span<const std::uint8_t> bytes_;
  std::size_t position_ = 0;
};
