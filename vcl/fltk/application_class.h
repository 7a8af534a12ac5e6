// The X window class of every top-level window the application makes.
#pragma once

#include <FL/Fl_Window.H>

#include "vcl/backend.h"

namespace fltk {

// Names the application in a shown window's WM_CLASS: its instance name and class (the
// application id), so that a dock ties the window to the desktop entry (its StartupWMClass).
// FLTK makes the instance name and the class from one string, the class capitalised, hence
// Xlib's own call, made once the window exists and before a window manager handles its map
// request. With no instance name, FLTK's own class stands.
void SetApplicationClass(const Fl_Window& window, const backend::WindowClass& window_class);

}  // namespace fltk
