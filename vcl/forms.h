// Forms, buttons and the application object, over the backend's window services.
#pragma once

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vcl/backend.h"
#include "vcl/canvas.h"
#include "vcl/exception.h"
#include "vcl/messages.h"

class TObject {
 public:
  virtual ~TObject() = default;
};

class TComponent : public TObject {
 public:
  std::string Name;
};

using TNotifyEvent = std::function<void(TObject* Sender)>;

class TButton : public TComponent {
 public:
  std::string Caption;
  int Left = 0, Top = 0, Width = 75, Height = 25;
  int TabOrder = 0;
  bool Default = false;
  bool Cancel = false;
  TNotifyEvent OnClick;

  // What a click, or Space or Enter while focused, does.
  void Click() {
    if (OnClick) OnClick(this);
  }
};

// A form's declarative layout: its properties, its buttons, and their events by handler name.
template <class Form>
struct ButtonLayout {
  std::string_view name;
  TButton* Form::*field;
  std::string_view caption;
  int left, top, width, height;
  int tab_order;
  bool is_default, cancel;
  std::string_view on_click;  // a published method's name
};

template <class Form>
struct FormLayout {
  std::string_view name;
  int left, top, width, height;
  std::string_view caption;
  TColor color;
  TFont font;
  int pixels_per_inch;
  int text_height;
  bool auto_scroll;
  std::span<const ButtonLayout<Form>> buttons;
};

// A method of a form that a layout may bind to an event by name.
template <class Form>
struct PublishedMethod {
  std::string_view name;
  void (Form::*method)(TObject* Sender);
};

class TForm : public TComponent {
 public:
  TForm() = default;
  ~TForm() override;

  std::string Caption;
  int Left = 0, Top = 0, Width = 0, Height = 0;
  TColor Color = clBtnFace;
  TFont Font;
  int PixelsPerInch = kDesignPixelsPerInch;
  int TextHeight = kDesignTextHeight;
  bool AutoScroll = true;

  // Drawing on the client area. Valid once the window exists.
  TCanvas* Canvas = nullptr;

  // Builds the form from its layout, binding events by name, then creates its window.
  template <class Form>
  void Build(const FormLayout<Form>& layout, std::span<const PublishedMethod<Form>> methods);

  void Show(int show_command);

 private:
  TButton& AddButton(std::string_view name);
  void CreateHandle();
  void DispatchClick(TButton& button);

  std::vector<std::unique_ptr<TButton>> buttons_;
  std::unique_ptr<backend::NativeForm> native_;
  std::unique_ptr<TCanvas> canvas_;
};

class TApplication : public TComponent {
 public:
  TApplication();

  // Derived from the executable's name; the error box's caption.
  std::string Title;
  // What the desktop tells the program's windows by, given by the program before it creates its
  // forms: the window class's instance name and the application id, and the icon at the sizes
  // a window manager picks from. Where the platform takes them from the program itself (the
  // Windows program's resources), its backend leaves them unused.
  std::string InstanceName;
  std::string ApplicationId;
  std::vector<backend::IconImage> Icon;

  void Initialize() {}
  // Creates a form of class Form from its layout; the first one is the main window. `reference`
  // is set before the window is built, and cleared again if building it fails.
  template <class Form>
  void CreateForm(Form*& reference);
  // Shows the main window and runs the message loop until it is closed.
  void Run();
  // The error box for a failure that left an event handler.
  void ShowException(const std::exception& error);

  TForm* MainForm() const { return forms_.empty() ? nullptr : forms_.front().get(); }
  backend::WindowClass WindowClass() const { return {InstanceName, ApplicationId}; }

 private:
  std::vector<std::unique_ptr<TForm>> forms_;
};

extern TApplication* Application;

// The application title for an executable path in UTF-8: the folder removed, the name cut at its
// first ".", every character after the first turned to lower case, the same in every locale. A
// byte that is not UTF-8 becomes U+FFFD: the title is always well-formed UTF-8.
std::string ApplicationTitleFromPath(std::string_view path);

// ---------------------------------------------------------------------------------------------

template <class Form>
void TForm::Build(const FormLayout<Form>& layout, std::span<const PublishedMethod<Form>> methods) {
  Form& self = static_cast<Form&>(*this);
  Name = layout.name;
  Left = layout.left;
  Top = layout.top;
  Width = layout.width;
  Height = layout.height;
  Caption = layout.caption;
  Color = layout.color;
  Font = layout.font;
  PixelsPerInch = layout.pixels_per_inch;
  TextHeight = layout.text_height;
  AutoScroll = layout.auto_scroll;
  for (const ButtonLayout<Form>& b : layout.buttons) {
    TButton& button = AddButton(b.name);
    button.Caption = b.caption;
    button.Left = b.left;
    button.Top = b.top;
    button.Width = b.width;
    button.Height = b.height;
    button.TabOrder = b.tab_order;
    button.Default = b.is_default;
    button.Cancel = b.cancel;
    self.*(b.field) = &button;
    if (b.on_click.empty()) continue;
    bool bound = false;
    for (const PublishedMethod<Form>& m : methods) {
      if (m.name != b.on_click) continue;
      button.OnClick = [&self, method = m.method](TObject* sender) { (self.*method)(sender); };
      bound = true;
    }
    if (!bound) throw Exception(FormatMessageText(msg::kMethodNotFound, b.on_click));
  }
  CreateHandle();
}

template <class Form>
void TApplication::CreateForm(Form*& reference) {
  auto form = std::make_unique<Form>();
  reference = form.get();
  try {
    form->Build(Form::Layout(), Form::PublishedMethods());
  } catch (...) {
    reference = nullptr;
    throw;
  }
  forms_.push_back(std::move(form));
}
