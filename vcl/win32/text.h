// UTF-8 (the class layer's texts) to UTF-16 (the W functions of Win32) and back.
//
// Ill-formed sequences become U+FFFD rather than failing: a text is only ever shown or opened.
#pragma once

#include <limits>
#include <string>
#include <string_view>

#include "vcl/win32/windows_api.h"

namespace win32 {

inline std::wstring Widen(std::string_view utf8) {
  if (utf8.empty() || utf8.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
    return {};
  const int in = static_cast<int>(utf8.size());
  const int length = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), in, nullptr, 0);
  std::wstring out(static_cast<std::size_t>(length), L'\0');
  if (length > 0) ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), in, out.data(), length);
  return out;
}

inline std::string Narrow(std::wstring_view utf16) {
  if (utf16.empty() || utf16.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
    return {};
  const int in = static_cast<int>(utf16.size());
  const int length =
      ::WideCharToMultiByte(CP_UTF8, 0, utf16.data(), in, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(length), '\0');
  if (length > 0)
    ::WideCharToMultiByte(CP_UTF8, 0, utf16.data(), in, out.data(), length, nullptr, nullptr);
  return out;
}

}  // namespace win32
