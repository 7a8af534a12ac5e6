// Text in an encoding of the C library's (a locale's, as file names come) turned to UTF-8.
#pragma once

#include <string>
#include <string_view>

// `bytes` in `codeset` (an iconv name such as "ISO-8859-1"), as UTF-8; a byte that does not
// convert becomes U+FFFD. An unknown codeset is taken for UTF-8.
std::string Utf8FromCodeset(std::string_view bytes, const char* codeset);
// `bytes` in the encoding of the environment's locale (LC_ALL, LC_CTYPE, LANG), whatever the
// program's own locale is. The plain C locale's ASCII is taken for UTF-8, what file names are
// written in where nothing else is said.
std::string Utf8FromLocaleText(std::string_view bytes);
