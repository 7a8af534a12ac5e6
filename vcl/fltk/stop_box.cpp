#include "vcl/fltk/stop_box.h"

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Widget.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

#include <algorithm>

#include "vcl/fltk/application_class.h"
#include "vcl/fltk/fltk_main_window.h"
#include "vcl/x11/window_title.h"

namespace fltk {

namespace {

constexpr int kMargin = 12;
constexpr int kIconSize = 32;
constexpr int kIconTextGap = 12;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;
constexpr int kMinTextWidth = 160;
constexpr int kMaxTextWidth = 480;
constexpr Fl_Fontsize kTextSize = 13;
constexpr Fl_Font kTextFont = FL_HELVETICA;
constexpr int kCrossInset = 10;  // of the icon's white cross, from the icon's edge
constexpr int kCrossWidth = 3;
const Fl_Color kStopRed = fl_rgb_color(200, 0, 0);
const Fl_Color kBoxFace = ToFlColor(kButtonFaceColor);

// The stop icon: a red disc with a white cross.
class StopIcon : public Fl_Widget {
 public:
  StopIcon(int x, int y) : Fl_Widget(x, y, kIconSize, kIconSize) {}
  void draw() override {
    fl_color(kStopRed);
    fl_pie(x(), y(), w(), h(), 0.0, 360.0);
    fl_color(FL_WHITE);
    fl_line_style(FL_SOLID | FL_CAP_ROUND, kCrossWidth);
    const int a = kCrossInset, b = kIconSize - kCrossInset;
    fl_line(x() + a, y() + a, x() + b, y() + b);
    fl_line(x() + b, y() + a, x() + a, y() + b);
    fl_line_style(0);
  }
};

// The message, drawn as plain text: no '@' symbols, line breaks kept.
class MessageText : public Fl_Widget {
 public:
  MessageText(int x, int y, int w, int h, const std::string& text)
      : Fl_Widget(x, y, w, h), text_(text) {}
  void draw() override {
    fl_font(kTextFont, kTextSize);
    fl_color(FL_BLACK);
    fl_draw(text_.c_str(), x(), y(), w(), h(),
            static_cast<Fl_Align>(FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_WRAP), nullptr, 0);
  }

 private:
  std::string text_;
};

class OkButton : public Fl_Button {
 public:
  OkButton(int x, int y) : Fl_Button(x, y, kButtonWidth, kButtonHeight, "OK") {}
  int handle(int event) override {
    if (event == FL_KEYBOARD || event == FL_SHORTCUT) {
      const int key = Fl::event_key();
      if (key == FL_Enter || key == FL_KP_Enter || key == ' ' || key == FL_Escape) {
        do_callback();
        return 1;
      }
    }
    return Fl_Button::handle(event);
  }
};

void CloseBox(Fl_Widget*, void* box) { static_cast<Fl_Window*>(box)->hide(); }

}  // namespace

void RunStopBox(const std::string& caption, const std::string& text,
                const backend::WindowClass& window_class) {
  fl_font(kTextFont, kTextSize);
  // Lines longer than the widest allowed wrap; the measure gives the width the lines take.
  int text_w = kMaxTextWidth, text_h = 0;
  fl_measure(text.c_str(), text_w, text_h, 0);
  text_w = std::clamp(text_w, kMinTextWidth, kMaxTextWidth);
  text_h = std::max(text_h, kIconSize);

  const int width = kMargin + kIconSize + kIconTextGap + text_w + kMargin;
  const int height = kMargin + text_h + kMargin + kButtonHeight + kMargin;
  Fl_Double_Window box((Fl::w() - width) / 2, (Fl::h() - height) / 2, width, height);
  box.copy_label(caption.c_str());
  box.color(kBoxFace);
  box.set_modal();
  // Children belong to the box (FLTK deletes a group's children with it).
  new StopIcon(kMargin, kMargin);
  new MessageText(kMargin + kIconSize + kIconTextGap, kMargin, text_w, text_h, text);
  auto* ok = new OkButton((width - kButtonWidth) / 2, kMargin + text_h + kMargin);
  ok->color(kBoxFace);
  ok->callback(CloseBox, &box);
  box.callback(CloseBox, &box);
  box.end();
  {
    // FLTK maps the box as it makes it, with WM_NAME in the UTF-8 bytes as they are and its own
    // class: the application's class, and the title in the encodings each property has, go in
    // before any other client sees the box mapped.
    // show() asks the server only what it answers itself, and waits for no event.
    if (!fl_display) fl_open_display();
    x11::ServerGrab grab(fl_display);
    box.show();
    SetApplicationClass(box, window_class);
    x11::SetWindowTitle(fl_display, fl_xid(&box), caption);
  }
  ok->take_focus();
  while (box.shown()) Fl::wait();
}

}  // namespace fltk
