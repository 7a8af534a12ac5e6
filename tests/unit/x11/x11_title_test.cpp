// WM_NAME's forms of a UTF-8 title: Latin-1 STRING, or compound text.
#include <gtest/gtest.h>

#include <string>

#include "vcl/x11/window_title.h"

namespace {

TEST(LegacyTitle, IsLatin1WhenItCanBeAndCompoundTextOtherwise) {
  const struct {
    std::string utf8;
    bool compound_text;
    std::string bytes;
  } cases[] = {
      {"Quenla et une feuille dans le vent", false, "Quenla et une feuille dans le vent"},
      {"\u00c9t\u00e9-quenla", false, "\xc9t\xe9-quenla"},
      {"\u00ff", false, "\xff"},
      {"", false, ""},
      {"\u041c\u043e", true, "\x1b%G\u041c\u043e\x1b%@"},
      {"\u00c9-\u0416\u20ac-\u00e9", true, "\xc9-\x1b%G\u0416\u20ac\x1b%@-\xe9"},
      {"a\U00010400", true, "a\x1b%G\U00010400\x1b%@"},
      // ill-formed UTF-8 comes out as U+FFFD, which Latin-1 does not have
      {"a\xc9", true, "a\x1b%G\ufffd\x1b%@"},
  };
  for (const auto& c : cases) {
    const x11::LegacyTitle title = x11::LegacyTitleOf(c.utf8);
    EXPECT_EQ(title.compound_text, c.compound_text) << c.utf8;
    EXPECT_EQ(title.bytes, c.bytes) << c.utf8;
  }
}

}  // namespace
