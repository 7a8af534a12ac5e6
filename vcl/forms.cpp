// Forms, buttons and the application object. Compiled once for each backend, into
// <backend>_forms over its window services (quenla_add_forms, vcl/CMakeLists.txt).
#include "vcl/forms.h"

#include <algorithm>
#include <cstdint>
#include <new>

#include "vcl/exception.h"
#include "vcl/unicode.h"

namespace {

TApplication application_object;

// a * b / c rounded to nearest, as layouts are scaled.
int MulDiv(int a, int b, int c) {
  const std::int64_t p = std::int64_t{a} * b;
  const std::int64_t half = c / 2;
  return static_cast<int>((p >= 0 ? p + half : p - half) / c);
}

}  // namespace

TApplication* Application = &application_object;

std::string ApplicationTitleFromPath(std::string_view path) {
  std::u32string name = DecodeUtf8(path);
  if (auto slash = name.find_last_of(U"/\\"); slash != std::u32string::npos)
    name.erase(0, slash + 1);
  if (auto dot = name.find(U'.'); dot != std::u32string::npos) name.resize(dot);
  // By character, with one mapping for every locale.
  if (name.size() > 1) std::transform(name.begin() + 1, name.end(), name.begin() + 1, ToLowerCase);
  return EncodeUtf8(name);
}

TApplication::TApplication() : Title() {}

void TApplication::Run() {
  if (Title.empty()) Title = ApplicationTitleFromPath(backend::ExecutablePath());
  if (TForm* main = MainForm()) {
    main->Show(backend::StartupShowCommand());
    backend::RunMessageLoop();
  }
  forms_.clear();
}

void TApplication::ShowException(const std::exception& error) {
  if (Title.empty()) Title = ApplicationTitleFromPath(backend::ExecutablePath());
  const auto* typed = dynamic_cast<const Exception*>(&error);
  // Memory refused anywhere is the system's refusal in the program's own words, not the
  // runtime's English.
  const bool no_memory = dynamic_cast<const std::bad_alloc*>(&error) != nullptr;
  const std::string text = typed       ? typed->Message()
                           : no_memory ? EOSError::NotEnoughMemory().Message()
                                       : std::string(error.what());
  backend::ShowStopBox(Title, WithClosingPeriod(text), WindowClass());
}

TForm::~TForm() {
  canvas_.reset();
  native_.reset();
}

TButton& TForm::AddButton(std::string_view name) {
  buttons_.push_back(std::make_unique<TButton>());
  buttons_.back()->Name = name;
  return *buttons_.back();
}

void TForm::CreateHandle() {
  // At a screen density other than the designed one the font follows it, and the buttons follow
  // the font's measured height.
  const int dpi = backend::ScreenPixelsPerInch();
  if (dpi != PixelsPerInch) {
    Font.Height = MulDiv(Font.Height, dpi, PixelsPerInch);
    const int measured = backend::MeasureTextHeight(Font);
    if (measured != TextHeight) {
      for (auto& b : buttons_) {
        b->Left = MulDiv(b->Left, measured, TextHeight);
        b->Top = MulDiv(b->Top, measured, TextHeight);
        b->Width = MulDiv(b->Width, measured, TextHeight);
        b->Height = MulDiv(b->Height, measured, TextHeight);
      }
      TextHeight = measured;
    }
  }

  backend::FormParams params;
  params.caption = Caption;
  params.left = Left;
  params.top = Top;
  params.width = Width;
  params.height = Height;
  params.color = Color;
  params.font = Font;
  params.auto_scroll = AutoScroll;
  params.window_class = Application->WindowClass();
  params.icon = Application->Icon;
  for (auto& b : buttons_) {
    params.scroll_width = std::max(params.scroll_width, b->Left + b->Width);
    params.scroll_height = std::max(params.scroll_height, b->Top + b->Height);
  }
  native_ = backend::CreateForm(params);
  canvas_ = std::make_unique<TCanvas>(native_->ClientSurface());
  Canvas = canvas_.get();
  for (auto& b : buttons_) {
    TButton* button = b.get();
    native_->AddButton(
        backend::ButtonParams{button->Caption,
                              TRect{button->Left, button->Top, button->Left + button->Width,
                                    button->Top + button->Height},
                              Font},
        [this, button] { DispatchClick(*button); });
  }
}

void TForm::Show(int show_command) {
  if (native_) native_->Show(show_command);
}

void TForm::DispatchClick(TButton& button) {
  // The drawing context a handler took is held until the handler returns, however it returns.
  try {
    button.Click();
  } catch (const std::exception& error) {
    if (canvas_) canvas_->ReleaseHandle();
    Application->ShowException(error);
    return;
  }
  if (canvas_) canvas_->ReleaseHandle();
}
