// The window services of vcl/backend.h in a web page, the program compiled to WebAssembly.
//
// What it implements, and where it differs from the FLTK, Win32 and off-screen backends:
// - Runtime: no set-up: WebAssembly's arithmetic is IEEE double throughout.
// - Forms: a window web_window.js builds inside the page's host (taking over the one the page
//   painted first, from the same layout): a caption bar over a <canvas> client area, the outer
//   size less the classic frame (kClassicFrameWidth x kClassicFrameHeight), and real <button>s
//   over the canvas, each kept out of every drawing. The first button takes the focus when the
//   page does. The application's window class and icon go unused: the page has its favicon and
//   manifest.
// - Surface: where the desktop draws straight onto the window, the surface presents at each
//   yield, reads a clock to yield at most once a display refresh, and so lets the browser paint
//   during a run (window_surface.h). The core keeps none of this: its pacing stays its count.
// - Colours: clBtnFace is kButtonFaceColor; the display is 32 bits deep.
// - Fonts: never looked up: text measures kDesignTextHeight, the button's text is the browser's.
// - Screen density: the page's, CSS pixels, kDesignPixelsPerInch at any device pixel ratio.
// - Start-up show command: always kShowNormal: a page is shown as it is.
// - Executable path: the program's path in the page's file system, named as the program
//   (QUENLA_WEB_EXECUTABLE_PATH), whose name the stop box's caption is made of.
// - Stop box: a modal <dialog> of the page; the program waits for it to close.
// - Display: the page's; nothing to open.
// - Message loop: waits for a click without blocking the browser (Asyncify); input that arrives
//   while an event handler runs is queued by the page and played after it, standing in for the
//   system's queue. It never returns: a page has no close box.
#include <memory>
#include <vector>

#include "vcl/backend.h"
#include "vcl/web/web_window.h"
#include "vcl/web/window_surface.h"

namespace web {

namespace {

constexpr char kExecutablePath[] = QUENLA_WEB_EXECUTABLE_PATH;

class WebForm;

// Everything the backend keeps between calls.
struct State {
  WebForm* main_form = nullptr;  // the first form created: the one the page shows
};

State& state() {
  static State s;
  return s;
}

class WebForm : public backend::NativeForm {
 public:
  explicit WebForm(const backend::FormParams& params)
      : caption_(params.caption),
        surface_(PageBrowser(), params.width - kClassicFrameWidth,
                 params.height - kClassicFrameHeight, params.color) {
    if (!state().main_form) state().main_form = this;
  }
  ~WebForm() override {
    if (state().main_form == this) state().main_form = nullptr;
  }

  Surface& ClientSurface() override { return surface_; }

  void AddButton(const backend::ButtonParams& params, std::function<void()> on_click) override {
    surface_.AddChild(params.bounds);
    buttons_.push_back(Button{params, std::move(on_click)});
  }

  void Show(int /*show_command*/) override {
    const TRect client = surface_.ClientRect();
    ShowWindowFrame(caption_, client.Width(), client.Height());
    for (std::size_t i = 0; i < buttons_.size(); ++i)
      PlaceButton(static_cast<int>(i), buttons_[i].params.bounds, buttons_[i].params.caption);
    surface_.PresentPending();
  }

  // Calls the clicked button's handler, then shows what it left undrawn on the canvas.
  void Click(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= buttons_.size()) return;
    ReportBusy();
    surface_.TakeYieldCount();
    buttons_[static_cast<std::size_t>(index)].on_click();
    surface_.PresentPending();
    const YieldCount count = surface_.TakeYieldCount();
    ReportIdle(count.yields, count.away_ms, count.pictures);
  }

  WindowSurface& Surface() { return surface_; }

 private:
  struct Button {
    backend::ButtonParams params;
    std::function<void()> on_click;
  };

  std::string caption_;
  WindowSurface surface_;
  std::vector<Button> buttons_;
};

}  // namespace

}  // namespace web

namespace backend {

using web::state;

void InitializeRuntime() {}

std::unique_ptr<NativeForm> CreateForm(const FormParams& params) {
  return std::make_unique<web::WebForm>(params);
}

void RunMessageLoop() {
  while (state().main_form) state().main_form->Click(web::WaitForButtonClick());
}

void ShowStopBox(const std::string& caption, const std::string& text,
                 const WindowClass& /*window_class*/) {
  // What was drawn before the failure shows behind the box, as on the desktop.
  if (state().main_form) state().main_form->Surface().PresentPending();
  web::RunStopBox(caption, text);
}

std::string ExecutablePath() { return web::kExecutablePath; }
int StartupShowCommand() { return kShowNormal; }
int ScreenPixelsPerInch() { return kDesignPixelsPerInch; }
int MeasureTextHeight(const TFont& /*font*/) { return kDesignTextHeight; }

}  // namespace backend
