// The window services of vcl/backend.h on FLTK, with the frames drawn through vcl/x11.
//
// What it implements, and where it differs from the Win32 and off-screen backends:
// - Runtime: rounding to nearest, and the x87 unit (where there is one) in extended precision
//   (vcl/fpu.h), as on Windows. Standard descriptors the program was started without are opened
//   on /dev/null first, before anything else can take their numbers.
// - Forms: an FltkMainWindow (a top-level window, its client area a child window of its own,
//   scroll bars beside it), placed so that the window manager's frame, when it reports one,
//   lands where the layout puts the outer frame. Every top-level window, the stop box too, has
//   the window class the application gives (application_class.h); the main window
//   has the icon it gives.
// - Surface: frames go straight to the client area through an x11::WindowSurface (MIT-SHM where
//   the display offers it). Palette displays draw through a colour cube allocated in the default
//   colour map, a cell the map refuses shown as the nearest colour it gave; monochrome ones in
//   black and white.
// - Colours: clBtnFace is kButtonFaceColor, fixed, where Windows asks the system; clWindowText
//   is black.
// - Fonts: every layout font is drawn in FLTK's sans serif face at the layout's pixel height;
//   the face's name is not looked up.
// - Screen density: the desktop's Xft.dpi, else the screen's size in millimetres.
// - Start-up show command: always kShowNormal, a Linux program is started with none. A
//   maximised start asks the window manager (_NET_WM_STATE) once the window is shown.
// - Executable path: /proc/self/exe, from the locale's encoding to UTF-8 (vcl/posix).
// - Stop box: drawn by the backend itself (stop_box.h): FLTK has no system one.
// - Display: opened by the backend, not by FLTK: a display that cannot be opened, or a
//   connection past what FLTK's select(2) can wait on, ends the start with a line naming the
//   display and exit code 1 (x11::OpenDisplayOrExit). A lost display connection, from the
//   opening on, ends the process at once (x11::ExitWhenDisplayIsLost).
// - Message loop: runs until the main window is hidden; a held key comes as presses alone
//   (detectable auto-repeat), so a button clicks once per press.
#include <FL/Fl.H>
#include <FL/fl_draw.H>
#include <FL/x.H>
#include <X11/XKBlib.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <list>
#include <string>
#include <vector>

#include "vcl/backend.h"
#include "vcl/fltk/fltk_main_window.h"
#include "vcl/fltk/stop_box.h"
#include "vcl/fpu.h"
#include "vcl/posix/locale_text.h"
#include "vcl/x11/window_surface.h"
#include "vcl/x11/x11_display.h"

namespace fltk {

namespace {

constexpr int kAtom32 = 32;
constexpr int kExitNoNullDevice = 1;
constexpr const char* kNullDevice = "/dev/null";

// A program started with standard error closed would otherwise hand descriptor 2 to the next
// file it opens, the display's connection say, and a library's warning would be written into
// the X protocol. Each closed one of 0 to 2 gets /dev/null: open() takes the lowest free number,
// and every lower one is open by then.
void OpenClosedStandardDescriptors() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int opened = open(kNullDevice, fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    // Without /dev/null the program cannot be made safe, and has nowhere to say so.
    if (opened != fd) std::_Exit(kExitNoNullDevice);
  }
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
  // Opened here rather than by FLTK, whose own failure is a bare "Can't open display" and whose
  // select(2) aborts the process on a connection past FD_SETSIZE.
  x11::ExitWhenDisplayIsLost();
  fl_open_display(x11::OpenDisplayOrExit());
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
x11::ClientPlacement PlaceMainWindow(const backend::FormParams& params) {
  return x11::PlaceClient(params.left, params.top, params.width, params.height,
                          x11::RequestFrameExtents(fl_display));
}

class FltkForm;

// Everything the backend keeps between calls.
struct State {
  FltkForm* main_form = nullptr;  // the first form created: the message loop runs while it shows
};

State& state() {
  static State s;
  return s;
}

class FltkForm : public backend::NativeForm {
 public:
  explicit FltkForm(const backend::FormParams& params)
      : form_color_(params.color == clBtnFace ? kButtonFaceColor : params.color & kRgbMask),
        window_(std::make_unique<FltkMainWindow>(params, PlaceMainWindow(params),
                                                 ToFlColor(form_color_))),
        surface_(fl_display, *fl_visual, fl_colormap, kButtonFaceColor) {
    window_->OnClientResized([this](int w, int h) { surface_.SetClientSize(w, h); });
    if (!state().main_form) state().main_form = this;
  }
  ~FltkForm() override {
    if (state().main_form == this) state().main_form = nullptr;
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

  FltkMainWindow& Window() { return *window_; }

 private:
  static void OnButton(Fl_Widget*, void* click) {
    // What is due on the screen (the button let go, repaints) is drawn before the handler holds
    // the thread; no event is handled until it returns.
    Fl::flush();
    (*static_cast<std::function<void()>*>(click))();
  }

  TColor form_color_;
  std::unique_ptr<FltkMainWindow> window_;
  x11::WindowSurface surface_;
  // One handler per button; a list, so that the addresses the buttons hold stay valid.
  std::list<std::function<void()>> clicks_;
};

}  // namespace

}  // namespace fltk

namespace backend {

using fltk::OpenDisplay;
using fltk::state;

void InitializeRuntime() {
  fltk::OpenClosedStandardDescriptors();
  fpu::SetExtendedPrecision();
}

std::unique_ptr<NativeForm> CreateForm(const FormParams& params) {
  OpenDisplay();
  return std::make_unique<fltk::FltkForm>(params);
}

void RunMessageLoop() {
  while (state().main_form && state().main_form->Window().shown()) Fl::wait(1e20);
}

void ShowStopBox(const std::string& caption, const std::string& text,
                 const WindowClass& window_class) {
  OpenDisplay();
  fltk::RunStopBox(caption, text, window_class);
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
  return x11::DisplayPixelsPerInch(fl_display);
}

int MeasureTextHeight(const TFont& font) {
  OpenDisplay();
  fl_font(fltk::FaceOf(font), fltk::SizeOf(font));
  return fl_height();
}

}  // namespace backend
