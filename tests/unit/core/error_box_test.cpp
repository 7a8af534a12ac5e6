// What the error box says for failures that are not the class layer's own.
#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

#include "vcl/forms.h"
#include "vcl/offscreen/offscreen_backend.h"

namespace {

TEST(ErrorBox, MemoryRefusedAnywhereIsTheProgramsOwnNotEnoughMemoryMessage) {
  offscreen::Reset();
  TApplication application;
  application.ShowException(std::bad_alloc());
  application.ShowException(std::bad_array_new_length());
  application.ShowException(std::runtime_error("autre"));
  ASSERT_EQ(offscreen::StopBoxes().size(), 3u);
  for (int k : {0, 1})
    EXPECT_EQ(offscreen::StopBoxes()[k].text,
              "Erreur Win32.  Code : 8.\nEspace insuffisant pour traiter cette commande.");
  EXPECT_EQ(offscreen::StopBoxes()[2].text, "autre.");
  offscreen::Reset();
}

}  // namespace
