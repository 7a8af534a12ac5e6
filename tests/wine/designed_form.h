// The main window's designed place, size and button, for tests and benchmarks that build the
// window through the backend directly rather than from the form's layout.
#pragma once

#include "tests/support/designed_window.h"
#include "vcl/backend.h"

inline constexpr TRect kDesignedButton{designed_window::kButtonLeft, designed_window::kButtonTop,
                                       designed_window::kButtonRight,
                                       designed_window::kButtonBottom};

inline backend::FormParams DesignedForm() {
  backend::FormParams params;
  params.caption = designed_window::kCaption;
  params.left = designed_window::kLeft;
  params.top = designed_window::kTop;
  params.width = designed_window::kOuterWidth;
  params.height = designed_window::kOuterHeight;
  params.color = clBtnFace;
  params.auto_scroll = true;
  params.scroll_width = kDesignedButton.Right;
  params.scroll_height = kDesignedButton.Bottom;
  return params;
}
