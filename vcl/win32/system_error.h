// Win32 error codes to the class layer's typed errors.
#pragma once

#include <string>

#include "vcl/win32/windows_api.h"

namespace win32 {

// The system's own text for an error code, without its trailing line break; empty when the
// system has none.
std::string SystemErrorText(DWORD code);

// The system refused to create a picture's image: EOSError with the code and the system's text,
// or EInvalidGraphic when it gave no code.
[[noreturn]] void ThrowImageRefused(DWORD code);
// Another graphics resource could not be had: EOutOfResources with the system's text.
[[noreturn]] void ThrowOutOfResources(DWORD code);

}  // namespace win32
