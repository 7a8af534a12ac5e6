// Win32 file access for pictures: read-only, shared for reading only, so a file another process
// holds open for writing is refused rather than read half-written.
#include <algorithm>
#include <array>
#include <utility>

#include "vcl/exception.h"
#include "vcl/files/picture_file.h"
#include "vcl/win32/text.h"
#include "vcl/win32/windows_api.h"

namespace {

HANDLE AsHandle(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

constexpr std::size_t kShortName = MAX_PATH;

// `name` as a null-terminated UTF-16 string in `out`, or nullptr when it does not fit (or is
// empty, which Widen gives as an empty name).
const wchar_t* ShortWide(const std::string& name, std::array<wchar_t, kShortName>& out) {
  if (name.empty() || name.size() >= out.size()) return nullptr;
  const int length = ::MultiByteToWideChar(CP_UTF8, 0, name.data(), static_cast<int>(name.size()),
                                           out.data(), static_cast<int>(out.size() - 1));
  if (length <= 0) return nullptr;
  out[static_cast<std::size_t>(length)] = L'\0';
  return out.data();
}

// ReadFile takes a 32-bit count; larger reads go in parts.
constexpr std::size_t kMaxReadChunk = std::size_t{1} << 30;

}  // namespace

PictureFile::PictureFile(std::string name)
    : name_(std::move(name)), handle_(reinterpret_cast<std::intptr_t>(INVALID_HANDLE_VALUE)) {
  // A name as short as a picture's is made wide on the stack: no allocation in a frame.
  std::array<wchar_t, kShortName> short_wide;
  std::wstring long_wide;
  const wchar_t* wide = ShortWide(name_, short_wide);
  if (wide == nullptr) {
    long_wide = win32::Widen(name_);
    wide = long_wide.c_str();
  }
  // Without FILE_FLAG_BACKUP_SEMANTICS a folder does not open.
  const HANDLE file = ::CreateFileW(wide, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) throw EFOpenError(name_);
  // Pipes, consoles and devices open too; only a file on disk is a picture.
  if (::GetFileType(file) != FILE_TYPE_DISK) {
    ::CloseHandle(file);
    throw EFOpenError(name_);
  }
  handle_ = reinterpret_cast<std::intptr_t>(file);
}

PictureFile::~PictureFile() { ::CloseHandle(AsHandle(handle_)); }

std::size_t PictureFile::Read(std::span<std::uint8_t> into) {
  std::size_t filled = 0;
  while (filled < into.size()) {
    const DWORD want = static_cast<DWORD>(std::min(into.size() - filled, kMaxReadChunk));
    DWORD got = 0;
    if (!::ReadFile(AsHandle(handle_), into.data() + filled, want, &got, nullptr))
      throw EFOpenError(name_);
    if (got == 0) break;
    filled += got;
  }
  return filled;
}

FileBytes ReadPictureFile(const std::string& name) {
  constexpr std::size_t kFirstChunk = std::size_t{64} << 10;
  PictureFile file(name);
  FileBytes bytes;
  std::size_t filled = 0;
  for (std::size_t chunk = kFirstChunk;; chunk *= 2) {
    bytes.resize(filled + chunk);
    const std::size_t got = file.Read(std::span(bytes).subspan(filled));
    filled += got;
    if (got < chunk) break;
  }
  bytes.resize(filled);
  return bytes;
}
