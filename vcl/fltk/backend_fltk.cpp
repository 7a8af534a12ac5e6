// The window services of vcl/backend.h on FLTK and Xlib.
#include <FL/Fl.H>
#include <FL/fl_draw.H>
#include <FL/x.H>
#include <X11/XKBlib.h>
#include <unistd.h>

#include <cfenv>
#include <climits>
#include <list>
#include <string>
#include <vector>

#include "vcl/backend.h"
#include "vcl/fltk/main_window.h"
#include "vcl/fltk/stop_box.h"
#include "vcl/fltk/x11_display.h"
#include "vcl/fltk/x11_surface.h"
#include "vcl/posix/locale_text.h"

namespace {

// The desktop's button face: clBtnFace and the form colour on every display.
constexpr TColor kButtonFace = RGB(240, 240, 240);
constexpr int kAtom32 = 32;

Fl_Color ToFlColor(TColor color) {
  return fl_rgb_color(GetRValue(color), GetGValue(color), GetBValue(color));
}

// The nearest FLTK face: every layout font is a sans serif one.
Fl_Font FaceOf(const TFont&) { return FL_HELVETICA; }
// A negative height is the character height in pixels; a positive one includes the internal
// leading, which FLTK sizes do not count.
Fl_Fontsize SizeOf(const TFont& font) { return font.Height < 0 ? -font.Height : font.Height; }

// A held key then comes as presses alone and one release at the end, instead of a release and a
// press for every repeat: a button that clicks on the release clicks once per press.
void AskForDetectableAutoRepeat(Display* display) {
  Bool supported = False;
  XkbSetDetectableAutoRepeat(display, True, &supported);
}

void OpenDisplay() {
  if (fl_display) return;
  fl_open_display();
  ExitWhenDisplayIsLost(fl_display);
  AskForDetectableAutoRepeat(fl_display);
}

// Asks the window manager to maximise a shown window.
void RequestMaximized(Fl_Window& window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = fl_xid(&window);
  event.xclient.message_type = XInternAtom(fl_display, "_NET_WM_STATE", False);
  event.xclient.format = kAtom32;
  event.xclient.data.l[0] = 1;  // _NET_WM_STATE_ADD
  event.xclient.data.l[1] =
      static_cast<long>(XInternAtom(fl_display, "_NET_WM_STATE_MAXIMIZED_VERT", False));
  event.xclient.data.l[2] =
      static_cast<long>(XInternAtom(fl_display, "_NET_WM_STATE_MAXIMIZED_HORZ", False));
  XSendEvent(fl_display, RootWindow(fl_display, fl_screen), False,
             SubstructureRedirectMask | SubstructureNotifyMask, &event);
  XFlush(fl_display);
}

// The outer frame, frame included, where the layout puts it: the window manager's frame when it
// reports its extents, the classic one otherwise.
ClientPlacement PlaceMainWindow(const backend::FormParams& params) {
  return PlaceClient(params.left, params.top, params.width, params.height,
                     RequestFrameExtents(fl_display));
}

class FltkForm;
FltkForm* g_main_form = nullptr;

class FltkForm : public backend::NativeForm {
 public:
  explicit FltkForm(const backend::FormParams& params)
      : form_color_(params.color == clBtnFace ? kButtonFace : params.color & kRgbMask),
        window_(
            std::make_unique<MainWindow>(params, PlaceMainWindow(params), ToFlColor(form_color_))),
        surface_(fl_display, *fl_visual, fl_colormap, kButtonFace) {
    window_->OnClientResized([this](int w, int h) { surface_.SetClientSize(w, h); });
    if (!g_main_form) g_main_form = this;
  }
  ~FltkForm() override {
    if (g_main_form == this) g_main_form = nullptr;
  }

  Surface& ClientSurface() override { return surface_; }

  void AddButton(const backend::ButtonParams& params, std::function<void()> on_click) override {
    LayoutButton& button = window_->AddButton(params, ToFlColor(form_color_));
    button.labelfont(FaceOf(params.font));
    button.labelsize(SizeOf(params.font));
    button.labelcolor(FL_BLACK);
    clicks_.push_back(std::move(on_click));
    button.callback(OnButton, &clicks_.back());
  }

  void Show(int show_command) override {
    if (show_command == backend::kShowMinNoActive) {
      window_->iconize();
    } else {
      window_->show();
      if (show_command == backend::kShowMaximized) RequestMaximized(*window_);
    }
    surface_.AttachWindow(fl_xid(&window_->Client()));
  }

  MainWindow& Window() { return *window_; }

 private:
  static void OnButton(Fl_Widget*, void* click) {
    // What is due on the screen (the button let go, repaints) is drawn before the handler holds
    // the thread; no event is handled until it returns.
    Fl::flush();
    (*static_cast<std::function<void()>*>(click))();
  }

  TColor form_color_;
  std::unique_ptr<MainWindow> window_;
  X11Surface surface_;
  // One handler per button; a list, so that the addresses the buttons hold stay valid.
  std::list<std::function<void()>> clicks_;
};

}  // namespace

namespace backend {

void InitializeRuntime() {
  // Extended precision, rounding to nearest. Floating-point exceptions stay masked: an unmasked
  // one would kill the process with SIGFPE where the path's arithmetic only expects a NaN.
  std::fesetround(FE_TONEAREST);
#if defined(__i386__) || defined(__x86_64__)
  constexpr unsigned short kPrecisionMask = 0x0300, kExtendedPrecision = 0x0300;
  constexpr unsigned short kRoundingMask = 0x0C00;
  unsigned short control = 0;
  __asm__ __volatile__("fnstcw %0" : "=m"(control));
  control = static_cast<unsigned short>((control & ~(kPrecisionMask | kRoundingMask)) |
                                        kExtendedPrecision);
  __asm__ __volatile__("fldcw %0" : : "m"(control));
#endif
}

std::unique_ptr<NativeForm> CreateForm(const FormParams& params) {
  OpenDisplay();
  return std::make_unique<FltkForm>(params);
}

void RunMessageLoop() {
  while (g_main_form && g_main_form->Window().shown()) Fl::wait(1e20);
}

void ShowStopBox(const std::string& caption, const std::string& text) {
  OpenDisplay();
  RunStopBox(caption, text);
}

std::string ExecutablePath() {
  std::vector<char> path(PATH_MAX);
  const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
  if (length <= 0) return {};
  return Utf8FromLocaleText(std::string_view(path.data(), static_cast<std::size_t>(length)));
}

int StartupShowCommand() { return kShowNormal; }

int ScreenPixelsPerInch() {
  OpenDisplay();
  return DisplayPixelsPerInch(fl_display);
}

int MeasureTextHeight(const TFont& font) {
  OpenDisplay();
  fl_font(FaceOf(font), SizeOf(font));
  return fl_height();
}

}  // namespace backend
