// Reading picture files. One implementation per platform (vcl/posix, vcl/win32).
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "vcl/file_bytes.h"

// Where a picture's bytes come from, read front to back: a file, or bytes in memory.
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

// A picture file, open for reading from its first byte. Opening it read-only (others may read it
// meanwhile, not write it) is the constructor's work, closing it the destructor's. A name that
// cannot be opened, or that is not a regular file, raises EFOpenError with the name as given; the
// open never blocks on a FIFO or a device. A read the system refuses raises the same.
class PictureFile final : public PictureSource {
 public:
  explicit PictureFile(const std::string& name);  // `name` must outlive the file
  PictureFile(const PictureFile&) = delete;
  PictureFile& operator=(const PictureFile&) = delete;
  ~PictureFile() override;

  std::size_t Read(std::span<std::uint8_t> into) override;

 private:
  const std::string& name_;
  std::intptr_t handle_;  // the platform's descriptor or handle
};

// Bytes already in memory, as a picture source.
class MemoryPictureSource final : public PictureSource {
 public:
  explicit MemoryPictureSource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  std::size_t Read(std::span<std::uint8_t> into) override;

 private:
  std::span<const std::uint8_t> bytes_;
};

// Reads the named file whole (for tools and benchmarks; the reader takes only what a picture
// needs, through PictureFile). Fails as PictureFile does.
FileBytes ReadPictureFile(const std::string& name);
