// The main window's layout and its button's handler. Compiled once for each backend, into
// <backend>_app over that backend's forms (app/CMakeLists.txt).
#include "app/unit1.h"

#include <array>

#include "animation/leaf_run.h"

// Describes the form as constant tables, handed out by two static methods: the layout names its
// click handler by string, and the published table pairs that string with a method. The handler
// plays the whole run on the form's canvas.
TForm1* Form1 = nullptr;

namespace {

const std::array<ButtonLayout<TForm1>, 1> kButtons{{
    {.name = "Button1",
     .field = &TForm1::Button1,
     .caption = "Start with Ti",
     .left = 24,
     .top = 24,
     .width = 89,
     .height = 41,
     .tab_order = 0,
     .is_default = false,
     .cancel = false,
     .on_click = "Button1Click"},
}};

const FormLayout<TForm1> kLayout{
    .name = "Form1",
    .left = 192,
    .top = 114,
    .width = 696,
    .height = 480,
    .caption = "Quenla et une feuille dans le vent",
    .color = clBtnFace,
    .font = TFont{.Name = "MS Sans Serif", .Height = -11, .Color = clWindowText, .Charset = 1},
    .pixels_per_inch = kDesignPixelsPerInch,
    .text_height = kDesignTextHeight,
    .auto_scroll = true,
    .buttons = kButtons,
};

// The compiler checks the pointer but not the string, which must stay equal to on_click in
// kButtons.
const std::array<PublishedMethod<TForm1>, 1> kPublished{{
    {"Button1Click", &TForm1::Button1Click},
}};

}  // namespace

const FormLayout<TForm1>& TForm1::Layout() { return kLayout; }

std::span<const PublishedMethod<TForm1>> TForm1::PublishedMethods() { return kPublished; }

// Returns after 5001 rising and 4501 falling frames, or at the first error.
void TForm1::Button1Click(TObject* /*Sender*/) { PlayLeafRun(*Canvas); }
