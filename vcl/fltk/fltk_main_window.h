// The main window on FLTK: a plain single-buffered top-level window, a client area (a child
// window of its own, which the canvas draws on) and the scroll bars beside it that come up when
// the client area gets smaller than the controls' extent. The button sits in a child window of
// the client area, so the window system keeps every drawing off it.
#pragma once

#include <FL/Fl_Button.H>
#include <FL/Fl_Scrollbar.H>
#include <FL/Fl_Window.H>

#include <functional>

#include "vcl/backend.h"
#include "vcl/x11/frame_extents.h"

namespace fltk {

// A plain TColor as FLTK takes it.
inline Fl_Color ToFlColor(TColor color) {
  return fl_rgb_color(GetRValue(color), GetGValue(color), GetBValue(color));
}

// The push button: left mouse button, Space, or Enter without modifiers while focused. Enter
// clicks on every key-down, auto-repeats included; Space clicks once per press, when it is let
// go with the focus still here.
class LayoutButton : public Fl_Button {
 public:
  LayoutButton(int width, int height, const char* caption);
  int handle(int event) override;

 private:
  // Whether a Space press is pending on this button, shown pushed until it ends.
  bool SpaceHeld() const { return space_held_; }
  void HoldSpace();
  // Ends a pending Space press; true when it was pending.
  bool LetGoSpace();

  bool space_held_ = false;
};

// The client area. A repaint fills what it repaints with the form colour, and a resize repaints
// only the strips it uncovers: what the animation drew elsewhere stays.
class ClientArea : public Fl_Window {
 public:
  ClientArea(int width, int height, Fl_Color form_color);
  void draw() override;
  void resize(int x, int y, int width, int height) override;
  void show() override;
  // Repaints all of it, as when its contents scroll.
  void RepaintAll();
};

class FltkMainWindow : public Fl_Window {
 public:
  // The window at `placement`: its client area's place and size on the screen.
  FltkMainWindow(const backend::FormParams& params, const x11::ClientPlacement& placement,
                 Fl_Color form_color);

  LayoutButton& AddButton(const backend::ButtonParams& params, Fl_Color form_color);
  ClientArea& Client() { return *client_; }
  // Called whenever the client area's size changes.
  void OnClientResized(std::function<void(int width, int height)> listener);

  void draw() override;
  int handle(int event) override;
  void resize(int x, int y, int width, int height) override;
  void show() override;

 private:
  static void OnScroll(Fl_Widget* bar, void* window);
  void Relayout();

  Fl_Color form_color_;
  int extent_width_;
  int extent_height_;
  backend::WindowClass window_class_;
  ClientArea* client_;
  Fl_Scrollbar* vertical_;
  Fl_Scrollbar* horizontal_;
  Fl_Window* button_host_ = nullptr;
  LayoutButton* button_ = nullptr;
  TRect button_bounds_;
  std::function<void(int, int)> client_listener_;
};

}  // namespace fltk
