/*
 * Turns text into UTF-8 through iconv, a chunk at a time, replacing what does not convert and
 * carrying on. Utf8FromLocaleText finds the environment's codeset and passes it to
 * Utf8FromCodeset, which does without iconv for UTF-8 and for codesets iconv cannot open.
 */
#include "vcl/posix/locale_text.h"

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "vcl/unicode.h"

namespace {

constexpr char kUtf8[] = "UTF-8";
constexpr char kAscii[] = "ANSI_X3.4-1968";  // the C library's name for the C locale's codeset
constexpr char kReplacementUtf8[] = "\xEF\xBF\xBD";
constexpr std::size_t kOutputChunk = 256;
const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

struct CloseConverter {
  void operator()(void* converter) const { iconv_close(static_cast<iconv_t>(converter)); }
};
using Converter = std::unique_ptr<void, CloseConverter>;

struct FreeLocale {
  void operator()(locale_t locale) const { freelocale(locale); }
};
using Locale = std::unique_ptr<std::remove_pointer_t<locale_t>, FreeLocale>;

}  // namespace

std::string Utf8FromCodeset(std::string_view bytes, const char* codeset) {
  if (std::strcmp(codeset, kUtf8) == 0) return EncodeUtf8(DecodeUtf8(bytes));
  const iconv_t opened = iconv_open(kUtf8, codeset);
  // iconv_open fails with -1, not null, so this test must come before the unique_ptr takes the
  // handle, or iconv_close would be called on -1.
  if (opened == kNoConverter) return EncodeUtf8(DecodeUtf8(bytes));
  const Converter converter(opened);
  std::string out;
  char* in = const_cast<char*>(bytes.data());  // iconv's interface; it does not write there
  std::size_t in_left = bytes.size();
  char chunk[kOutputChunk];
  while (in_left > 0) {
    char* to = chunk;
    std::size_t to_left = sizeof chunk;
    const std::size_t result = iconv(opened, &in, &in_left, &to, &to_left);
    // Appended before the result is examined: a call that fails has still converted everything
    // ahead of the bad byte. E2BIG only means the chunk is full, and the next pass goes on from
    // `in`.
    out.append(chunk, static_cast<std::size_t>(to - chunk));
    if (result != static_cast<std::size_t>(-1) || errno == E2BIG) continue;
    // A byte that is not in the codeset, or a sequence cut short at the end.
    out += kReplacementUtf8;
    // Stepping over one byte guarantees progress: in ASCII, 61 FF 62 gives "a", U+FFFD, "b".
    ++in;
    --in_left;
  }
  return out;
}

std::string Utf8FromLocaleText(std::string_view bytes) {
  // Null when the environment names a locale that is not installed; UTF-8 is then assumed. The
  // codeset string belongs to this locale, which must therefore outlive the conversion.
  const Locale environment(newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0)));
  const char* codeset = environment ? nl_langinfo_l(CODESET, environment.get()) : kUtf8;
  if (!codeset || std::strcmp(codeset, kAscii) == 0) codeset = kUtf8;
  return Utf8FromCodeset(bytes, codeset);
}
