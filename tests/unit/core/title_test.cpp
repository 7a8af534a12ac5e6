// The application title: taken from the executable's name, lower-cased by character in every
// locale and always UTF-8, whatever that name is made of; and the lower-case table it uses.
#include <gtest/gtest.h>

#include <string>

#include "vcl/forms.h"
#include "vcl/unicode.h"

namespace {

TEST(ApplicationTitle, ComesFromTheExecutableName) {
  const struct {
    const char* path;
    const char* title;
  } cases[] = {
      {"/usr/bin/quenla", "quenla"},
      {"C:\\Jeux\\QUENLA.EXE", "Quenla"},
      {"build-win32/Quenla.exe", "Quenla"},
      {"/opt/q/quenla.old.exe", "quenla"},
      {"./QuenLa", "Quenla"},
      {"quenla", "quenla"},
  };
  for (const auto& c : cases) EXPECT_EQ(ApplicationTitleFromPath(c.path), c.title) << c.path;
}

TEST(ApplicationTitle, IsLowerCasedByCharacterAndAlwaysUtf8) {
  const struct {
    std::string path;
    std::string title;
  } cases[] = {
      // ASCII
      {"/opt/QUENLA-2.BIN", "Quenla-2"},
      // Latin letters in UTF-8; the first character is kept as it is
      {"/tmp/\u00c9T\u00c9-Quenla.bin", "\u00c9t\u00e9-quenla"},
      {"\u00e9COLE", "\u00e9cole"},
      {"/x/\u01c4\u01c5\u01c4", "\u01c4\u01c6\u01c6"},
      {"\u0130STANBUL\u0130", "\u0130stanbuli"},
      // Latin-1 bytes, which are not UTF-8: each one replaced
      {"/tmp/\xc9T\xc9-Quenla.bin", "\ufffdt\ufffd-quenla"},
      // ill-formed UTF-8: stray, truncated, overlong, surrogate, beyond U+10FFFF
      {"A\x80"
       "B",
       "A\ufffdb"},
      {"AB\xc3", "Ab\ufffd"},
      {"A\xe0\x80\xaf"
       "B",
       "A\ufffd\ufffd\ufffdb"},
      {"A\xed\xa0\x80", "A\ufffd\ufffd\ufffd"},
      {"A\xf4\x90\x80\x80", "A\ufffd\ufffd\ufffd\ufffd"},
      {"A\xc0/B", "B"},
      // other scripts: Greek, Cyrillic, Armenian, Deseret (four bytes), and one without case
      {"\u03a3\u039f\u03a6\u0399\u0391.exe", "\u03a3\u03bf\u03c6\u03b9\u03b1"},
      {"C:\\\u041c\u041e\u0421\u041a\u0412\u0410", "\u041c\u043e\u0441\u043a\u0432\u0430"},
      {"\u0531\u0532\u0533", "\u0531\u0562\u0563"},
      {"\U00010400\U00010401", "\U00010400\U00010429"},
      {"\u6771\u4eac.exe", "\u6771\u4eac"},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ApplicationTitleFromPath(c.path), c.title) << c.path;
  }
}

TEST(ApplicationTitle, FromAWindowsPathInUtf16) {
  const struct {
    std::u16string path;
    std::string title;
  } cases[] = {
      {u"C:\\Jeux\\\u00c9T\u00c9-Quenla.exe", "\u00c9t\u00e9-quenla"},
      {u"C:\\Jeux\\\U00010400\U00010401.exe", "\U00010400\U00010429"},
      // unpaired surrogates, high and low
      {u"C:\\A\xd800"
       u"B.exe",
       "A\ufffdb"},
      {u"C:\\A\xdc00", "A\ufffd"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ApplicationTitleFromPath(Utf8FromUtf16(c.path)), c.title);
  }
}

TEST(LowerCase, FollowsUnicodeSimpleMappings) {
  const struct {
    char32_t upper;
    char32_t lower;
  } cases[] = {
      {U'A', U'a'},
      {U'Z', U'z'},
      {U'a', U'a'},
      {U'@', U'@'},
      {U'\u00c0', U'\u00e0'},
      {U'\u00de', U'\u00fe'},
      {U'\u00d7', U'\u00d7'},
      {U'\u0100', U'\u0101'},
      {U'\u0101', U'\u0101'},
      {U'\u0178', U'\u00ff'},
      {U'\u0391', U'\u03b1'},
      {U'\u03a2', U'\u03a2'},
      {U'\u0410', U'\u0430'},
      {U'\u0400', U'\u0450'},
      {U'\u1e9e', U'\u00df'},
      {U'\u2126', U'\u03c9'},
      {U'\uff21', U'\uff41'},
      {U'\U00010400', U'\U00010428'},
      {U'\U0001e900', U'\U0001e922'},
      {U'\ufffd', U'\ufffd'},
      {char32_t{0x10ffff}, char32_t{0x10ffff}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ToLowerCase(c.upper), c.lower) << static_cast<unsigned>(c.upper);
  }
}

}  // namespace
