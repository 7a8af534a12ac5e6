#include "vcl/fltk/application_class.h"

#include <FL/x.H>

#include <algorithm>
#include <iterator>

#include "assets/icon_files.h"

void SetApplicationClass(const Fl_Window& window) {
  // XClassHint's fields are not const; Xlib only reads them.
  static char name[] = "quenla";
  static char app_class[sizeof leaf_art::kApplicationId];
  std::copy(std::begin(leaf_art::kApplicationId), std::end(leaf_art::kApplicationId), app_class);
  XClassHint hint{name, app_class};
  XSetClassHint(fl_display, fl_xid(&window), &hint);
}
