#include "vcl/offscreen/offscreen_backend.h"

#include <deque>
#include <memory>
#include <optional>

#include "vcl/backend.h"

namespace {

constexpr int kDesignPixelsPerInch = 96;
constexpr int kDesignTextHeight = 13;

struct Input {
  std::optional<int> click;  // button index; empty for a close
};

struct State {
  OffscreenWindow* window = nullptr;
  std::vector<std::function<void()>> buttons;
  std::vector<offscreen::StopBox> boxes;
  std::deque<Input> queue;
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
      : window_(params.width - offscreen::kFrameWidth, params.height - offscreen::kFrameHeight,
                params.color) {
    state().window = &window_;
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

namespace offscreen {

OffscreenWindow* MainWindow() { return state().window; }
const std::vector<StopBox>& StopBoxes() { return state().boxes; }
int ShownCommand() { return state().shown; }
void QueueClick(int button_index) { state().queue.push_back(Input{button_index}); }
void QueueClose() { state().queue.push_back(Input{}); }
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

void InitializeRuntime() {}

std::unique_ptr<NativeForm> CreateForm(const FormParams& params) {
  return std::make_unique<OffscreenForm>(params);
}

void RunMessageLoop() {
  while (!state().queue.empty()) {
    const Input input = state().queue.front();
    state().queue.pop_front();
    if (!input.click) return;
    const auto index = static_cast<std::size_t>(*input.click);
    if (index < state().buttons.size()) state().buttons[index]();
  }
}

void ShowStopBox(const std::string& caption, const std::string& text) {
  state().boxes.push_back(offscreen::StopBox{caption, text});
}

std::string ExecutablePath() { return state().executable; }
int StartupShowCommand() { return state().startup_show; }
int ScreenPixelsPerInch() { return state().pixels_per_inch; }
int MeasureTextHeight(const TFont& font) { return state().text_height(font.Height); }

}  // namespace backend
