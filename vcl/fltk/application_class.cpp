#include "vcl/fltk/application_class.h"

#include <FL/x.H>

#include <algorithm>
#include <iterator>

#include "assets/icon_files.h"

namespace fltk {

void SetApplicationClass(const Fl_Window& window) {
  // Xlib takes the names as char* and copies them into the property.
  char name[] = "quenla";
  char app_class[sizeof leaf_art::kApplicationId];
  std::copy(std::begin(leaf_art::kApplicationId), std::end(leaf_art::kApplicationId), app_class);
  XClassHint hint{name, app_class};
  XSetClassHint(fl_display, fl_xid(&window), &hint);
}

}  // namespace fltk
