// The main window's designed place, size and button, for tests and benchmarks that build the
// window through the backend directly rather than from the form's layout.
#pragma once

#include "vcl/backend.h"

inline constexpr TRect kDesignedButton{24, 24, 113, 65};

inline backend::FormParams DesignedForm() {
  backend::FormParams params;
  params.caption = "Quenla et une feuille dans le vent";
  params.left = 192;
  params.top = 114;
  params.width = 696;
  params.height = 480;
  params.color = clBtnFace;
  params.auto_scroll = true;
  params.scroll_width = kDesignedButton.Right;
  params.scroll_height = kDesignedButton.Bottom;
  return params;
}
