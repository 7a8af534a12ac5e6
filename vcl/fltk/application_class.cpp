#include "vcl/fltk/application_class.h"

#include <FL/x.H>

#include <string>

namespace fltk {

void SetApplicationClass(const Fl_Window& window, const backend::WindowClass& window_class) {
  if (window_class.instance_name.empty()) return;
  // Xlib takes the names as char* and copies them into the property.
  std::string name = window_class.instance_name;
  std::string app_class = window_class.application_id;
  XClassHint hint{name.data(), app_class.data()};
  XSetClassHint(fl_display, fl_xid(&window), &hint);
}

}  // namespace fltk
