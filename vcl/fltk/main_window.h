// The main window on FLTK: a plain single-buffered top-level window whose client area the
// canvas draws on, one push button in a child window of its own, and scroll bars that come up
// when the client area gets smaller than the controls' extent.
#pragma once

#include <FL/Fl_Button.H>
#include <FL/Fl_Scrollbar.H>
#include <FL/Fl_Window.H>

#include <functional>
#include <memory>

#include "vcl/backend.h"
#include "vcl/fltk/x11_surface.h"

// The push button: left mouse button, Space, or Enter without modifiers while focused.
class LayoutButton : public Fl_Button {
 public:
  LayoutButton(int width, int height, const char* caption);
  int handle(int event) override;
};

class MainWindow : public Fl_Window {
 public:
  MainWindow(const backend::FormSpec& spec, Fl_Color form_color);

  // Adds the button, in a child window so that drawing on the client area never covers it.
  LayoutButton& AddButton(const backend::ButtonSpec& spec, Fl_Color form_color);
  // Called whenever the client area's size changes.
  void OnClientResized(std::function<void(int width, int height)> listener);
  // The client area: the window minus the scroll bars that show.
  int ClientWidth() const;
  int ClientHeight() const;

  void draw() override;
  int handle(int event) override;
  void resize(int x, int y, int width, int height) override;
  void show() override;

 private:
  static void OnScroll(Fl_Widget* bar, void* window);
  void Relayout();
  void RepaintClient();

  Fl_Color form_color_;
  int extent_width_;
  int extent_height_;
  Fl_Scrollbar* vertical_;
  Fl_Scrollbar* horizontal_;
  Fl_Window* button_host_ = nullptr;
  LayoutButton* button_ = nullptr;
  TRect button_bounds_;
  std::function<void(int, int)> client_listener_;
};
