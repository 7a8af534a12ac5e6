// A resize must keep a window's pending repaint region, which only FLTK's per-window record
// holds: that record is reached through FL_INTERNALS.
#define FL_INTERNALS 1
#include "vcl/fltk/fltk_main_window.h"

#include <FL/Fl.H>
#include <FL/Fl_RGB_Image.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

#include <algorithm>
#include <memory>
#include <vector>

#include "vcl/fltk/application_class.h"
#include "vcl/x11/window_title.h"

namespace fltk {

namespace {

constexpr int kScrollBarThickness = 17;
constexpr int kSmallestSize = 1;

// The window's close request: the close box, Alt+F4. FLTK also calls this for Escape, which
// must do nothing here.
void OnCloseRequest(Fl_Widget* window, void*) {
  if (Fl::event() == FL_SHORTCUT && Fl::event_key() == FL_Escape) return;
  window->hide();
}

// Child windows never close on their own (FLTK would hide one on Escape).
void IgnoreCloseRequest(Fl_Widget*, void*) {}

bool Held(int modifiers) { return (Fl::event_state() & modifiers) != 0; }

// Resizing keeps what a window shows in place instead of discarding it.
void KeepContentsOnResize(const Fl_Window& window) {
  XSetWindowAttributes attributes{};
  attributes.bit_gravity = NorthWestGravity;
  XChangeWindowAttributes(fl_display, fl_xid(&window), CWBitGravity, &attributes);
}

// FLTK maps a window in the same call that creates it, before its class and titles can be set:
// the grab keeps a window manager from handling the map request until they are there. It cannot
// stall FLTK, whose show() only asks the server what the server answers itself (the screens,
// the window manager's check window) and waits for no event.
void CreateWithClassAndTitle(Fl_Window& window, const backend::WindowClass& window_class) {
  if (!fl_display) fl_open_display();
  x11::ServerGrab grab(fl_display);
  window.Fl_Window::show();
  SetApplicationClass(window, window_class);
  // FLTK gives WM_NAME the UTF-8 bytes as they are; the title in the encodings each property has.
  x11::SetWindowTitle(fl_display, fl_xid(&window), window.label());
}

// The application's icon for the title bar and the task list (_NET_WM_ICON), at the sizes the
// application gives; an image whose bytes do not make its square is left out. FLTK copies the
// images.
void SetApplicationIcon(Fl_Window& window, const std::vector<backend::IconImage>& icon) {
  constexpr int kRgbaDepth = 4;
  std::vector<std::unique_ptr<Fl_RGB_Image>> images;
  std::vector<const Fl_RGB_Image*> list;
  for (const backend::IconImage& image : icon) {
    const auto side = static_cast<std::size_t>(image.size);
    if (image.size <= 0 || image.rgba.size() != side * side * kRgbaDepth) continue;
    images.push_back(
        std::make_unique<Fl_RGB_Image>(image.rgba.data(), image.size, image.size, kRgbaDepth));
    list.push_back(images.back().get());
  }
  if (list.empty()) return;
  window.icons(list.data(), static_cast<int>(list.size()));
}

// Shows or hides a scroll bar without the full repaint of its parent that hide() asks for.
void SetShown(Fl_Widget& widget, bool shown) {
  if (shown)
    widget.set_visible();
  else
    widget.clear_visible();
}

}  // namespace

LayoutButton::LayoutButton(int width, int height, const char* caption)
    : Fl_Button(0, 0, width, height) {
  copy_label(caption);
}

int LayoutButton::handle(int event) {
  switch (event) {
    case FL_PUSH:
    case FL_DRAG:
    case FL_RELEASE:
      // Only the primary button clicks a push button.
      if (Fl::event_button() != FL_LEFT_MOUSE) return 0;
      break;
    case FL_KEYBOARD: {
      if (Fl::focus() != this) break;
      const int key = Fl::event_key();
      const bool space = key == ' ' && !Held(FL_ALT | FL_META);
      const bool enter =
          (key == FL_Enter || key == FL_KP_Enter) && !Held(FL_SHIFT | FL_CTRL | FL_ALT | FL_META);
      if (space) {
        // Auto-repeats of a held Space change nothing: its click comes with the release.
        if (!SpaceHeld()) HoldSpace();
        return 1;
      }
      if (!enter) break;
      do_callback();
      return 1;
    }
    case FL_KEYUP:
      if (Fl::event_key() != ' ' || !LetGoSpace()) break;
      if (Fl::focus() == this) do_callback();
      return 1;
    case FL_UNFOCUS:
      // The focus left before the release: the press is dropped, as a push button does.
      LetGoSpace();
      break;
    default:
      break;
  }
  return Fl_Button::handle(event);
}

void LayoutButton::HoldSpace() {
  space_held_ = true;
  value(1);
}

bool LayoutButton::LetGoSpace() {
  if (!space_held_) return false;
  space_held_ = false;
  value(0);
  return true;
}

ClientArea::ClientArea(int width, int height, Fl_Color form_color)
    : Fl_Window(0, 0, width, height) {
  box(FL_FLAT_BOX);
  color(form_color);
  callback(IgnoreCloseRequest);
}

void ClientArea::draw() {
  // FLTK clips this to the part being repainted; child windows draw themselves.
  fl_color(color());
  fl_rectf(0, 0, w(), h());
}

void ClientArea::resize(int x, int y, int width, int height) {
  const int old_w = w(), old_h = h();
  Fl_X* native = shown() ? Fl_X::i(this) : nullptr;
  if (!native || (width == old_w && height == old_h)) {
    Fl_Window::resize(x, y, width, height);
    return;
  }
  // FLTK repaints a resized window whole; only the strips it uncovers are repainted here, the
  // rest of the pending repaint kept as it was.
  const uchar kept_damage = damage();
  Fl_Region kept_region = native->region;
  native->region = 0;
  Fl_Window::resize(x, y, width, height);
  if (native->region) XDestroyRegion(native->region);
  native->region = kept_region;
  clear_damage(kept_damage);
  if (width > old_w) damage(FL_DAMAGE_EXPOSE, old_w, 0, width - old_w, height);
  if (height > old_h) damage(FL_DAMAGE_EXPOSE, 0, old_h, width, height - old_h);
}

void ClientArea::show() {
  Fl_Window::show();
  KeepContentsOnResize(*this);
}

void ClientArea::RepaintAll() { damage(FL_DAMAGE_EXPOSE, 0, 0, w(), h()); }

FltkMainWindow::FltkMainWindow(const backend::FormParams& params,
                               const x11::ClientPlacement& placement, Fl_Color form_color)
    : Fl_Window(placement.x, placement.y, placement.width, placement.height),
      form_color_(form_color),
      extent_width_(params.auto_scroll ? params.scroll_width : 0),
      extent_height_(params.auto_scroll ? params.scroll_height : 0),
      window_class_(params.window_class) {
  copy_label(params.caption.c_str());
  color(form_color);
  box(FL_FLAT_BOX);
  force_position(1);
  callback(OnCloseRequest);
  SetApplicationIcon(*this, params.icon);
  // Sizeable down to nothing; the scroll bars keep the button reachable.
  size_range(kSmallestSize, kSmallestSize);
  // Children belong to the window (FLTK deletes a group's children with it).
  client_ = new ClientArea(w(), h(), form_color);
  client_->end();
  vertical_ = new Fl_Scrollbar(0, 0, kScrollBarThickness, kScrollBarThickness);
  vertical_->type(FL_VERTICAL);
  horizontal_ = new Fl_Scrollbar(0, 0, kScrollBarThickness, kScrollBarThickness);
  horizontal_->type(FL_HORIZONTAL);
  for (Fl_Scrollbar* bar : {vertical_, horizontal_}) {
    bar->callback(OnScroll, this);
    SetShown(*bar, false);
  }
  end();
  Relayout();
}

LayoutButton& FltkMainWindow::AddButton(const backend::ButtonParams& params, Fl_Color form_color) {
  client_->begin();
  button_host_ = new Fl_Window(params.bounds.Left, params.bounds.Top, params.bounds.Width(),
                               params.bounds.Height());
  button_host_->box(FL_FLAT_BOX);
  button_host_->color(form_color);
  button_host_->callback(IgnoreCloseRequest);
  button_ = new LayoutButton(params.bounds.Width(), params.bounds.Height(), params.caption.c_str());
  button_->color(form_color);
  button_host_->end();
  client_->end();
  button_bounds_ = params.bounds;
  Relayout();
  return *button_;
}

void FltkMainWindow::OnClientResized(std::function<void(int, int)> listener) {
  client_listener_ = std::move(listener);
  client_listener_(client_->w(), client_->h());
}

void FltkMainWindow::Relayout() {
  // A bar is needed when the extent does not fit; one bar may make the other needed.
  bool need_h = w() < extent_width_;
  bool need_v = h() < extent_height_;
  if (need_h && !need_v) need_v = h() - kScrollBarThickness < extent_height_;
  if (need_v && !need_h) need_h = w() - kScrollBarThickness < extent_width_;
  const int client_w = std::max(w() - (need_v ? kScrollBarThickness : 0), kSmallestSize);
  const int client_h = std::max(h() - (need_h ? kScrollBarThickness : 0), kSmallestSize);

  auto place = [this](Fl_Scrollbar* bar, bool needed, int x, int y, int bw, int bh, int shown,
                      int extent) {
    if (needed != (bar->visible() != 0)) damage(FL_DAMAGE_ALL);
    bar->resize(x, y, std::max(bw, kSmallestSize), std::max(bh, kSmallestSize));
    if (needed) {
      const int position = std::clamp(static_cast<int>(bar->value()), 0, extent - shown);
      bar->value(position, shown, 0, extent);
    } else {
      bar->value(0, 1, 0, 1);
    }
    SetShown(*bar, needed);
  };
  place(horizontal_, need_h, 0, client_h, client_w, kScrollBarThickness, client_w, extent_width_);
  place(vertical_, need_v, client_w, 0, kScrollBarThickness, client_h, client_h, extent_height_);
  if (client_->w() != client_w || client_->h() != client_h)
    client_->resize(0, 0, client_w, client_h);

  if (button_host_) {
    const int x = button_bounds_.Left - (need_h ? static_cast<int>(horizontal_->value()) : 0);
    const int y = button_bounds_.Top - (need_v ? static_cast<int>(vertical_->value()) : 0);
    if (button_host_->x() != x || button_host_->y() != y) button_host_->position(x, y);
  }
  if (client_listener_) client_listener_(client_w, client_h);
}

void FltkMainWindow::OnScroll(Fl_Widget*, void* window) {
  auto* self = static_cast<FltkMainWindow*>(window);
  self->Relayout();
  self->client_->RepaintAll();
}

void FltkMainWindow::draw() {
  // Only the scroll bars and the corner between them show outside the client area.
  if (damage() & ~FL_DAMAGE_CHILD) {
    fl_color(form_color_);
    fl_rectf(0, 0, w(), h());
  }
  for (Fl_Scrollbar* bar : {horizontal_, vertical_}) {
    if (!bar->visible()) continue;
    if (damage() & ~FL_DAMAGE_CHILD)
      draw_child(*bar);
    else
      update_child(*bar);
  }
}

int FltkMainWindow::handle(int event) {
  if ((event == FL_KEYBOARD || event == FL_SHORTCUT) && Fl::event_key() == FL_F + 4 &&
      Held(FL_ALT)) {
    do_callback();
    return 1;
  }
  const int handled = Fl_Window::handle(event);
  // The button is the window's only tab stop: it takes the focus whenever the window does.
  if ((event == FL_FOCUS || event == FL_SHOW) && button_ && Fl::focus() != button_) {
    button_->take_focus();
    return 1;
  }
  return handled;
}

void FltkMainWindow::resize(int x, int y, int width, int height) {
  Fl_Window::resize(x, y, width, height);
  Relayout();
}

void FltkMainWindow::show() {
  if (shown())
    Fl_Window::show();  // raises it
  else
    CreateWithClassAndTitle(*this, window_class_);
  KeepContentsOnResize(*this);
  if (button_) button_->take_focus();
}

}  // namespace fltk
