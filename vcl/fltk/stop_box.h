// The application's error box on FLTK: a stop icon, the message, one OK button.
#pragma once

#include <string>

#include "vcl/backend.h"

namespace fltk {

// Shows the box modally (the program's other windows take no input meanwhile) and returns when
// it is dismissed: OK, Enter, Space, Escape or its close box. The box carries the application's
// window class.
void RunStopBox(const std::string& caption, const std::string& text,
                const backend::WindowClass& window_class);

}  // namespace fltk
