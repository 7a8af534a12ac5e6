// The floating-point set-up the leaf path's arithmetic relies on, the same for every backend
// (x87 control word 0x1332 where the x87 exists).
#pragma once

#include <cfenv>

namespace fpu {

#if defined(__i386__) || defined(__x86_64__)
// The x87 control word as the processor holds it now.
inline unsigned short X87ControlWord() {
  unsigned short word = 0;
  __asm__ __volatile__("fnstcw %0" : "=m"(word));
  return word;
}
#endif

// Rounding to nearest with ties to even, and on the x87 extended precision (a 64-bit
// significand). The exception masks are left as the runtime has them (all masked): an unmasked
// exception would end the process on the first overflow instead of giving an infinity.
inline void SetExtendedPrecision() {
  std::fesetround(FE_TONEAREST);
#if defined(__i386__) || defined(__x86_64__)
  constexpr unsigned short kPrecisionMask = 0x0300, kExtendedPrecision = 0x0300;
  constexpr unsigned short kRoundingMask = 0x0C00;  // 0: to nearest
  unsigned short control = X87ControlWord();
  control = static_cast<unsigned short>((control & ~(kPrecisionMask | kRoundingMask)) |
                                        kExtendedPrecision);
  __asm__ __volatile__("fldcw %0" : : "m"(control));
#endif
}

}  // namespace fpu
