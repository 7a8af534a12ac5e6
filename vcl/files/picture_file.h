// Reading picture files: one implementation per platform (posix_picture_file.cpp,
// win32_picture_file.cpp).
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "vcl/files/file_bytes.h"
#include "vcl/files/picture_source.h"

// A picture file, open for reading from its first byte. Opening it read-only (others may read it
// meanwhile, not write it) is the constructor's work, closing it the destructor's. A name that
// cannot be opened, or that is not a regular file, raises EFOpenError with the name as given; the
// open never blocks on a FIFO or a device. A read the system refuses raises the same.
class PictureFile final : public PictureSource {
 public:
  explicit PictureFile(std::string name);
  PictureFile(const PictureFile&) = delete;
  PictureFile& operator=(const PictureFile&) = delete;
  ~PictureFile() override;

  std::size_t Read(std::span<std::uint8_t> into) override;

 private:
  // For the failure of a later read. Owned: a name as short as the pictures' is held in place,
  // without an allocation.
  std::string name_;
  std::intptr_t handle_;  // the platform's descriptor or handle
};

// Reads the named file whole (for tools and benchmarks; the reader takes only what a picture
// needs, through PictureFile). Fails as PictureFile does.
FileBytes ReadPictureFile(const std::string& name);
