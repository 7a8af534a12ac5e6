/*
 * Turns a Win32 error code into the system's own text and throws the typed exception that carries
 * it; a missing code becomes EInvalidGraphic for a refused image only.
 */
#include "vcl/win32/system_error.h"

#include <memory>

#include "vcl/exception.h"
#include "vcl/win32/text.h"

namespace win32 {

std::string SystemErrorText(DWORD code) {
  if (code == 0) return {};
  wchar_t* buffer = nullptr;
  const DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  // FormatMessageW allocated this buffer itself, so LocalFree must release it, on the early return
  // as well.
  const std::unique_ptr<wchar_t, decltype(&::LocalFree)> owned(buffer, &::LocalFree);
  if (length == 0 || buffer == nullptr) return {};
  std::wstring_view text(buffer, length);
  while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n')) text.remove_suffix(1);
  return Narrow(text);
}

void ThrowImageRefused(DWORD code) {
  if (code == 0) throw EInvalidGraphic();
  throw EOSError(code, SystemErrorText(code));
}

void ThrowOutOfResources(DWORD code) { throw EOutOfResources(SystemErrorText(code)); }

}  // namespace win32
