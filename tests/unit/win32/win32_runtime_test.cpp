// The runtime set-up and the system's error texts.
#include <gtest/gtest.h>

#include <string>

#include "vcl/exception.h"
#include "vcl/fpu.h"
#include "vcl/win32/system_error.h"
#include "vcl/win32/text.h"
#include "vcl/win32/windows_api.h"

namespace {

// Checks the process-wide x87 set-up, the texts and exceptions made from system error codes, and
// the conversion between UTF-8 and UTF-16. The tests are independent of each other; the first sets
// the control word itself before reading it back through these masks.
constexpr unsigned short kPrecisionMask = 0x0300, kExtendedPrecision = 0x0300;
constexpr unsigned short kRoundingMask = 0x0C00, kRoundToNearest = 0x0000;
constexpr unsigned short kExceptionMasks = 0x003F;

TEST(Win32Runtime, ExtendedPrecisionRoundToNearestWithExceptionsMasked) {
  fpu::SetExtendedPrecision();
  const unsigned short word = fpu::X87ControlWord();
  EXPECT_EQ(word & kPrecisionMask, kExtendedPrecision);
  EXPECT_EQ(word & kRoundingMask, kRoundToNearest);
  // All six mask bits must be set: a masked exception yields a default result such as infinity
  // instead of a trap.
  EXPECT_EQ(word & kExceptionMasks, kExceptionMasks);
  // The 64-bit significand is really in use: 1 + 2^-60 is not 1.
  volatile long double one = 1.0L, tiny = 0x1p-60L;
  // The volatile operands make the addition happen at run time. A 53-bit significand would round
  // the sum back to 1.
  EXPECT_NE(one + tiny, one);
  // Ties go to even.
  volatile long double half = 0.5L, two_and_a_half = 2.5L;
  // Rounding halves away from zero would give 1 and 3 here.
  EXPECT_EQ(__builtin_nearbyintl(half), 0.0L);
  EXPECT_EQ(__builtin_nearbyintl(two_and_a_half), 2.0L);
}

TEST(Win32Runtime, SystemTextsCarryNoTrailingLineBreak) {
  const std::string text = win32::SystemErrorText(ERROR_NOT_ENOUGH_MEMORY);
  // back() below needs a text that is not empty.
  ASSERT_FALSE(text.empty());
  EXPECT_NE(text.back(), '\n');
  EXPECT_NE(text.back(), '\r');
  EXPECT_EQ(win32::SystemErrorText(0), "");
}

TEST(Win32Runtime, RefusedImagesAndResourcesBecomeTheirTypedErrors) {
  // The expected text is asked of the system, so these checks hold in any system language.
  const std::string memory = win32::SystemErrorText(ERROR_NOT_ENOUGH_MEMORY);
  try {
    win32::ThrowImageRefused(ERROR_NOT_ENOUGH_MEMORY);
  } catch (const EOSError& e) {
    EXPECT_EQ(e.ErrorCode(), unsigned{ERROR_NOT_ENOUGH_MEMORY});
    EXPECT_EQ(e.Message(), "Erreur Win32.  Code : 8.\n" + memory);
  }
  // Without an error code the image itself is blamed, not the system.
  EXPECT_THROW(win32::ThrowImageRefused(0), EInvalidGraphic);
  try {
    win32::ThrowOutOfResources(0);
  } catch (const EOutOfResources& e) {
    // Code 0 has a text of its own; a real code gives the system's text alone, without the "Erreur
    // Win32" prefix.
    EXPECT_EQ(e.Message(), "Plus de ressources syst\u00e8me");
  }
  try {
    win32::ThrowOutOfResources(ERROR_NOT_ENOUGH_MEMORY);
  } catch (const EOutOfResources& e) {
    EXPECT_EQ(e.Message(), memory);
  }
}

TEST(Win32Runtime, TextsRoundTripBetweenUtf8AndUtf16) {
  const std::string texts[] = {"", "Start with Ti",
                               "Erreur \u00e0 la cr\u00e9ation du contexte p\u00e9riph\u00e9rique",
                               "\U0001F343 feuille"};
  // The leaf U+1F343 takes four bytes in UTF-8 and a surrogate pair in UTF-16.
  for (const std::string& text : texts) EXPECT_EQ(win32::Narrow(win32::Widen(text)), text);
  // A round trip alone would also pass if both directions were wrong in matching ways.
  EXPECT_EQ(win32::Widen("\u00e9"), std::wstring(L"\u00e9"));
  EXPECT_EQ(win32::Widen("\xff"), std::wstring(L"\ufffd"));  // ill-formed: replaced, not lost
}

}  // namespace
