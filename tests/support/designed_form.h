// The main window's designed place, size and button, for tests and benchmarks that build the
// window through the backend directly rather than from the form's layout.
#pragma once

#include <chrono>
#include <memory>
#include <thread>

#include "tests/support/designed_window.h"
#include "vcl/backend.h"

inline backend::FormParams DesignedForm() {
  backend::FormParams params;
  params.caption = designed_window::kCaption;
  params.left = designed_window::kLeft;
  params.top = designed_window::kTop;
  params.width = designed_window::kOuterWidth;
  params.height = designed_window::kOuterHeight;
  params.color = clBtnFace;
  params.auto_scroll = true;
  params.scroll_width = designed_window::kButtonArea.Right;
  params.scroll_height = designed_window::kButtonArea.Bottom;
  return params;
}

// The main window with its button, shown, for the frame benchmarks: the runtime initialised and
// the window system given time to put the new window on the screen before frames go to it.
inline std::unique_ptr<backend::NativeForm> ShowDesignedForm() {
  constexpr auto kSettle = std::chrono::milliseconds(500);
  backend::InitializeRuntime();
  std::unique_ptr<backend::NativeForm> form = backend::CreateForm(DesignedForm());
  form->AddButton(backend::ButtonParams{"Start with Ti", designed_window::kButtonArea, TFont{}},
                  [] {});
  form->Show(backend::kShowNormal);
  std::this_thread::sleep_for(kSettle);
  return form;
}
