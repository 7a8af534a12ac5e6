// POSIX file access for pictures.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "vcl/exception.h"
#include "vcl/files/picture_file.h"

namespace {

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.release()) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  int release() noexcept { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

// Opens a regular file read-only. O_NONBLOCK keeps a FIFO from blocking the open; the type check
// then refuses it.
FileDescriptor OpenRegularFile(const std::string& name, struct stat& info) {
  FileDescriptor file(::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (file.get() < 0) throw EFOpenError(name);
  if (::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) throw EFOpenError(name);
  return file;
}

// Reads until `into` is full or the file ends.
std::size_t ReadFully(int fd, std::span<std::uint8_t> into, const std::string& name) {
  std::size_t filled = 0;
  while (filled < into.size()) {
    const ssize_t got = ::read(fd, into.data() + filled, into.size() - filled);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) throw EFOpenError(name);
    if (got == 0) break;
    filled += static_cast<std::size_t>(got);
  }
  return filled;
}

}  // namespace

PictureFile::PictureFile(std::string name) : name_(std::move(name)), handle_(-1) {
  struct stat info {};
  handle_ = OpenRegularFile(name_, info).release();
}

PictureFile::~PictureFile() { ::close(static_cast<int>(handle_)); }

std::size_t PictureFile::Read(std::span<std::uint8_t> into) {
  return ReadFully(static_cast<int>(handle_), into, name_);
}

FileBytes ReadPictureFile(const std::string& name) {
  struct stat info {};
  const FileDescriptor file = OpenRegularFile(name, info);
  FileBytes bytes(static_cast<std::size_t>(info.st_size));
  // The file may shrink or grow while it is read: take what is there, up to its stated size.
  bytes.resize(ReadFully(file.get(), bytes, name));
  return bytes;
}
