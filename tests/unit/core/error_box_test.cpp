// What the error box says: the closing period its texts get, and the texts of failures that
// are not the class layer's own.
#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

#include "vcl/forms.h"
#include "vcl/messages.h"
#include "vcl/offscreen/offscreen_backend.h"

namespace {

// The last character alone decides, by its code against the period's 0x2E: '8' (0x38), ':' (0x3A)
// and '?' (0x3F) lie above it and gain a period, while '!' (0x21), ')' (0x29), '-' (0x2D), a space
// and the period itself do not. An empty text stays empty.
TEST(ErrorBoxText, APeriodIsAddedAfterCharactersAboveIt) {
  const struct {
    const char* message;
    const char* shown;
  } cases[] = {
      {"Impossible d'ouvrir le fichier quenla1f.bmp",
       "Impossible d'ouvrir le fichier quenla1f.bmp."},
      {"Image bitmap incorrecte", "Image bitmap incorrecte."},
      {"Code 8", "Code 8."},
      {"Quoi?", "Quoi?."},
      {"Note:", "Note:."},
      {"Fini.", "Fini."},
      {"Stop!", "Stop!"},
      {"(vu)", "(vu)"},
      {"fin ", "fin "},
      {"", ""},
      {"-", "-"},
      {"Erreur Win32.  Code : 8.\nEspace insuffisant pour traiter cette commande.",
       "Erreur Win32.  Code : 8.\nEspace insuffisant pour traiter cette commande."},
      {"fen\u00eatre", "fen\u00eatre."},
  };
  for (const auto& c : cases) EXPECT_EQ(WithClosingPeriod(c.message), c.shown) << c.message;
}

TEST(ErrorBox, MemoryRefusedAnywhereIsTheProgramsOwnNotEnoughMemoryMessage) {
  offscreen::Reset();
  TApplication application;
  application.ShowException(std::bad_alloc());
  // std::bad_array_new_length derives from std::bad_alloc, so it must give the same text.
  application.ShowException(std::bad_array_new_length());
  application.ShowException(std::runtime_error("autre"));
  // Fatal on a mismatch, because the checks below index boxes 0 to 2.
  ASSERT_EQ(offscreen::StopBoxes().size(), 3u);
  for (int k : {0, 1})
    EXPECT_EQ(offscreen::StopBoxes()[k].text,
              "Erreur Win32.  Code : 8.\nEspace insuffisant pour traiter cette commande.");
  // An ordinary exception keeps its own text, which ends in a letter and so gains the period.
  EXPECT_EQ(offscreen::StopBoxes()[2].text, "autre.");
  offscreen::Reset();
}

}  // namespace
