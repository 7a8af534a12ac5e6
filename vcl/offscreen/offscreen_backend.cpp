// The window services of vcl/backend.h in memory, for tests and benchmarks without a display.
//
// What it implements, and where it differs from the FLTK and Win32 backends:
// - Runtime: no set-up: the tests run with the floating-point unit as their process has it.
// - Forms: an OffscreenWindow per form, its client area the outer size less the classic frame
//   (kClassicFrameWidth x kClassicFrameHeight); buttons are only areas drawing keeps off, and
//   Show records the show command instead of showing anything. The form's parameters, the
//   application's window class and icon among them, are recorded (LatestFormParams), not used.
// - Surface: the OffscreenWindow itself, 32 bits deep unless a test makes it a palette display.
// - Colours: clBtnFace is kButtonFaceColor.
// - Fonts: never looked up: text measures kDesignTextHeight until a test sets the screen.
// - Screen density: kDesignPixelsPerInch until a test sets the screen.
// - Start-up show command: kShowNormal until a test sets another.
// - Executable path: a fixed path until a test sets another.
// - Stop box: recorded (StopBoxes), with the window class it was given, never shown, and
//   returns at once.
// - Display: none.
// - Message loop: plays the clicks queued by QueueClick and returns when none is left; there is
//   no close box, the loop's end stands for the window being closed.
#include "vcl/offscreen/offscreen_backend.h"

#include <deque>
#include <memory>

#include "vcl/backend.h"

namespace offscreen {

namespace {

// Everything the backend keeps between calls.
struct State {
  OffscreenWindow* window = nullptr;
  backend::FormParams form_params;
  std::vector<std::function<void()>> buttons;
  std::vector<StopBox> boxes;
  std::deque<int> clicks;  // button indexes
  int shown = 0;
  int pixels_per_inch = kDesignPixelsPerInch;
  std::function<int(int)> text_height = [](int) { return kDesignTextHeight; };
  std::string executable = "/usr/bin/quenla";
  int startup_show = backend::kShowNormal;
};

State& state() {
  static State s;
  return s;
}

class OffscreenForm : public backend::NativeForm {
 public:
  explicit OffscreenForm(const backend::FormParams& params)
      : window_(params.width - kClassicFrameWidth, params.height - kClassicFrameHeight,
                params.color) {
    state().window = &window_;
    state().form_params = params;
    state().buttons.clear();
  }
  ~OffscreenForm() override {
    if (state().window == &window_) {
      state().window = nullptr;
      state().buttons.clear();
    }
  }
  Surface& ClientSurface() override { return window_; }
  void AddButton(const backend::ButtonParams& params, std::function<void()> on_click) override {
    window_.AddChild(params.bounds);
    state().buttons.push_back(std::move(on_click));
  }
  void Show(int show_command) override { state().shown = show_command; }

 private:
  OffscreenWindow window_;
};

}  // namespace

OffscreenWindow* LatestFormWindow() { return state().window; }
const backend::FormParams& LatestFormParams() { return state().form_params; }
const std::vector<StopBox>& StopBoxes() { return state().boxes; }
int ShownCommand() { return state().shown; }
void QueueClick(int button_index) { state().clicks.push_back(button_index); }
void SetScreen(int pixels_per_inch, std::function<int(int)> text_height) {
  state().pixels_per_inch = pixels_per_inch;
  state().text_height = std::move(text_height);
}
void SetExecutablePath(std::string path) { state().executable = std::move(path); }
void SetStartupShowCommand(int show_command) { state().startup_show = show_command; }
void Reset() {
  OffscreenWindow* window = state().window;
  auto buttons = std::move(state().buttons);
  state() = State{};
  // A form still alive keeps its window and buttons.
  state().window = window;
  state().buttons = std::move(buttons);
}

}  // namespace offscreen

namespace backend {

using offscreen::state;

void InitializeRuntime() {}

std::unique_ptr<NativeForm> CreateForm(const FormParams& params) {
  return std::make_unique<offscreen::OffscreenForm>(params);
}

void RunMessageLoop() {
  while (!state().clicks.empty()) {
    const auto index = static_cast<std::size_t>(state().clicks.front());
    state().clicks.pop_front();
    if (index < state().buttons.size()) state().buttons[index]();
  }
}

void ShowStopBox(const std::string& caption, const std::string& text,
                 const WindowClass& window_class) {
  state().boxes.push_back(offscreen::StopBox{caption, text, window_class});
}

std::string ExecutablePath() { return state().executable; }
int StartupShowCommand() { return state().startup_show; }
int ScreenPixelsPerInch() { return state().pixels_per_inch; }
int MeasureTextHeight(const TFont& font) { return state().text_height(font.Height); }

}  // namespace backend
