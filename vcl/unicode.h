// Unicode text as the class layer keeps it: UTF-8 strings, always well-formed once they have
// come through here.
#pragma once

#include <string>
#include <string_view>

// The code points of `text`; every byte that does not begin a well-formed sequence (a stray
// continuation byte, a truncated, overlong or surrogate sequence, a byte of another encoding)
// becomes U+FFFD on its own.
std::u32string DecodeUtf8(std::string_view text);
std::string EncodeUtf8(std::u32string_view text);
// UTF-16, as Windows gives file names; an unpaired surrogate becomes U+FFFD.
std::string Utf8FromUtf16(std::u16string_view text);
// Unicode's simple lower-case mapping of `c`: the same in every locale.
char32_t ToLowerCase(char32_t c);
