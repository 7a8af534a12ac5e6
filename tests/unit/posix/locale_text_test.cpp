// File names in a locale's encoding, turned to UTF-8 for the application title.
#include "vcl/posix/locale_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(LocaleText, ConvertsTheLocaleEncodingToUtf8) {
  const struct {
    const char* codeset;
    std::string bytes;
    std::string utf8;
  } cases[] = {
      {"ISO-8859-1", "\xc9T\xc9-Quenla", "\u00c9T\u00c9-Quenla"},
      {"ISO-8859-1", "\xff\xa0", "\u00ff\u00a0"},
      {"ISO-8859-15", "\xa4", "\u20ac"},
      {"KOI8-R", "\xf0\xd2\xc9", "\u041f\u0440\u0438"},
      {"UTF-8", "\u00c9t\u00e9", "\u00c9t\u00e9"},
      // bytes the codeset does not have, or cut short
      {"UTF-8", "\xc9T\xc9", "\ufffdT\ufffd"},
      {"ANSI_X3.4-1968",
       "A\xc9"
       "B",
       "A\ufffd"
       "B"},
      {"EUC-JP", "A\xa4", "A\ufffd"},
      // an encoding the C library does not know: taken for UTF-8
      {"NO-SUCH-CODESET", "\u00e9\xc9", "\u00e9\ufffd"},
      {"ISO-8859-1", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Utf8FromCodeset(c.bytes, c.codeset), c.utf8) << c.codeset << " " << c.bytes;
  }
}

}  // namespace
