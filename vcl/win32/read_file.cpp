// Win32 file access for pictures: read-only, shared for reading only, so a file another process
// holds open for writing is refused rather than read half-written.
#include <algorithm>
#include <limits>
#include <new>

#include "vcl/exception.h"
#include "vcl/file_access.h"
#include "vcl/win32/text.h"
#include "vcl/win32/windows_api.h"

namespace {

class FileHandle {
 public:
  explicit FileHandle(HANDLE handle) : handle_(handle) {}
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  ~FileHandle() {
    if (handle_ != INVALID_HANDLE_VALUE) ::CloseHandle(handle_);
  }
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

}  // namespace

FileBytes ReadPictureFile(const std::string& name) {
  const std::wstring wide = win32::Widen(name);
  FileHandle file(::CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
  if (file.get() == INVALID_HANDLE_VALUE) throw EFOpenError(name);
  // Pipes, consoles and devices open too; only a file on disk is a picture.
  if (::GetFileType(file.get()) != FILE_TYPE_DISK) throw EFOpenError(name);
  // The standard information only: the fuller GetFileInformationByHandle also asks for the
  // volume's serial number, which costs more than the rest of a frame under Wine.
  FILE_STANDARD_INFO info{};
  if (!::GetFileInformationByHandleEx(file.get(), FileStandardInfo, &info, sizeof info) ||
      info.Directory || info.EndOfFile.QuadPart < 0)
    throw EFOpenError(name);

  const auto size = static_cast<std::uint64_t>(info.EndOfFile.QuadPart);
  if (size > std::numeric_limits<std::size_t>::max()) throw EOSError::NotEnoughMemory();
  FileBytes bytes;
  try {
    bytes.resize(static_cast<std::size_t>(size));
  } catch (const std::bad_alloc&) {
    throw EOSError::NotEnoughMemory();
  }
  std::size_t filled = 0;
  // The file may shrink while it is read: take what is there, up to its stated size.
  while (filled < bytes.size()) {
    constexpr std::size_t kMaxChunk = 1u << 30;
    const DWORD want = static_cast<DWORD>(std::min(bytes.size() - filled, kMaxChunk));
    DWORD got = 0;
    if (!::ReadFile(file.get(), bytes.data() + filled, want, &got, nullptr))
      throw EFOpenError(name);
    if (got == 0) break;
    filled += got;
  }
  bytes.resize(filled);
  return bytes;
}
