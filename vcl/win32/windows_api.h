// The Win32 headers as this backend uses them: wide-character names, no min/max macros, and
// none of the colour macros that vcl/types.h defines as functions of the same names.
#pragma once

#ifndef UNICODE
#define UNICODE
#endif
#ifndef _UNICODE
#define _UNICODE
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif

#include <windows.h>

#undef RGB
#undef GetRValue
#undef GetGValue
#undef GetBValue
