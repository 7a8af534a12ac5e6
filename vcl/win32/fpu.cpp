/*
 * Sets the x87 precision and rounding fields through a mask, and reads the control word back.
 */
#include "vcl/win32/fpu.h"

#include <float.h>

namespace win32 {

void SetExtendedPrecision() { _control87(_PC_64 | _RC_NEAR, _MCW_PC | _MCW_RC); }

unsigned short X87ControlWord() {
  unsigned short word = 0;
  __asm__ __volatile__("fnstcw %0" : "=m"(word));
  return word;
}

}  // namespace win32
