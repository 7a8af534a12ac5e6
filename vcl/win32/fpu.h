// The x87 set-up the leaf path's arithmetic relies on.
#pragma once

namespace win32 {

// Extended precision (64-bit significand), rounding to nearest with ties to even. The exception
// masks are left as the runtime has them (all masked): an unmasked exception would end the
// process on the first overflow instead of giving an infinity.
void SetExtendedPrecision();

// The x87 control word as the processor holds it now.
unsigned short X87ControlWord();

}  // namespace win32
