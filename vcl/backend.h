// The window services a backend provides: the only door between the class layer and a platform.
//
// Each backend (vcl/fltk for Linux, vcl/win32 for Windows, vcl/web for a browser, vcl/offscreen
// for tests) defines every function below in its own folder; a program links exactly one of
// them. Nothing here names a platform type.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "vcl/surface.h"
#include "vcl/types.h"

// The screen density the layouts are designed at, and the height of the text "0" in their font
// there: what a screen that reports no density of its own is taken to have.
inline constexpr int kDesignPixelsPerInch = 96;
inline constexpr int kDesignTextHeight = 13;

// What the classic window metrics take from a window's outer size for a sizeable window's frame
// and caption: a 4-pixel border all round and a 19-pixel caption.
inline constexpr int kClassicFrameWidth = 8;
inline constexpr int kClassicFrameHeight = 27;

// A font as the layout gives it.
struct TFont {
  std::string Name = "MS Sans Serif";
  int Height = -11;  // negative: character height in pixels, without internal leading
  TColor Color = clWindowText;
  int Charset = 1;  // DEFAULT_CHARSET
};

namespace backend {

// Show commands a process can be started with; the ones the main window honours.
inline constexpr int kShowNormal = 1;
inline constexpr int kShowMaximized = 3;
inline constexpr int kShowMinNoActive = 7;

// The class the application's windows carry, which the desktop tells them by: the instance name
// and the class proper, the application id (which a desktop entry names). A backend whose
// platform takes it from the program itself leaves it unused; empty, the platform's default
// stands.
struct WindowClass {
  std::string instance_name;
  std::string application_id;
};

// One image of the application's icon: size by size pixels, row by row from the top, each four
// bytes R, G, B, A (straight alpha).
struct IconImage {
  int size = 0;
  std::vector<std::uint8_t> rgba;
};

struct FormParams {
  std::string caption;
  int left = 0, top = 0;      // screen pixels
  int width = 0, height = 0;  // outer size, frame included
  TColor color = clBtnFace;   // what repaints fill the client area with
  TFont font;
  bool auto_scroll = true;
  // The controls' extent: scroll bars come up when the client area gets smaller than this.
  int scroll_width = 0, scroll_height = 0;
  // The application's window class, and its icon at the sizes a window manager picks from. A
  // backend whose platform takes them from the program itself (the Windows program's resources)
  // leaves them unused; empty, the platform's defaults stand.
  WindowClass window_class;
  std::vector<IconImage> icon;
};

struct ButtonParams {
  std::string caption;
  TRect bounds;  // client pixels
  TFont font;
};

class NativeForm {
 public:
  virtual ~NativeForm() = default;
  // The client area, for the form's canvas.
  virtual Surface& ClientSurface() = 0;
  // A push button, the window's tab stop, focused whenever the window is activated; a mouse
  // click, Space, or Enter without modifiers while it has the focus calls `on_click`.
  virtual void AddButton(const ButtonParams& params, std::function<void()> on_click) = 0;
  // Shows the window at its stored place: maximised for kShowMaximized, minimised without
  // activation for kShowMinNoActive, normally for every other value.
  virtual void Show(int show_command) = 0;
};

// Runtime set-up before anything else: extended precision, round to nearest (x87 0x1332).
void InitializeRuntime();
// The main window, created hidden.
std::unique_ptr<NativeForm> CreateForm(const FormParams& params);
// Handles messages, waiting when idle, until the main window is closed.
void RunMessageLoop();
// A modal box owned by the application: stop icon, one OK button, the program's windows
// disabled while it is up, of the application's window class. Texts are UTF-8.
void ShowStopBox(const std::string& caption, const std::string& text,
                 const WindowClass& window_class);
// The running program's file path, in UTF-8 whatever the system gives it in, and the show
// command it was started with.
std::string ExecutablePath();
int StartupShowCommand();
// The screen's pixels per inch, and the height of the text "0" in `font` on that screen.
int ScreenPixelsPerInch();
int MeasureTextHeight(const TFont& font);

}  // namespace backend
