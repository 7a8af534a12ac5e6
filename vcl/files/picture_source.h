// Where a picture's bytes come from, read front to back: a file (vcl/files/picture_file.h) or
// bytes already in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

class PictureSource {
 public:
  virtual ~PictureSource() = default;
  // Fills `into` with the next bytes and returns how many it holds: fewer than asked only at the
  // end of the data.
  virtual std::size_t Read(std::span<std::uint8_t> into) = 0;

 protected:
  PictureSource() = default;
  PictureSource(const PictureSource&) = default;
  PictureSource& operator=(const PictureSource&) = default;
};

// Bytes already in memory, as a picture source.
class MemoryPictureSource final : public PictureSource {
 public:
  explicit MemoryPictureSource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  std::size_t Read(std::span<std::uint8_t> into) override;

 private:
  std::span<const std::uint8_t> bytes_;
};
