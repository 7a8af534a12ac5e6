// A form as a Win32 top-level window: class background in the form colour, children clipped,
// push buttons with the layout's font, scroll bars when the client area gets smaller than the
// controls' extent. The first one created, while it lives, is the main window that owns the
// stop box.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "vcl/backend.h"
#include "vcl/win32/gdi_handles.h"
#include "vcl/win32/window_surface.h"
#include "vcl/win32/windows_api.h"

namespace win32 {

// Everything the backend keeps for the process beyond its windows: Win32 gives a window
// procedure nothing of ours but the window's own data. The one instance is state(),
// defined beside the window that uses it (win32_main_window.cpp) rather than in
// win32_backend.cpp: the window tests link quenla_win32 beside another backend's functions.
struct State {
  HWND main_window = nullptr;  // the first form's window while it lives: the stop box's owner
  WNDPROC button_class_proc = nullptr;  // the BUTTON class's own, beneath the buttons' subclass
  // The form classes registered so far, one per form colour, kept for the process.
  std::vector<std::pair<TColor, std::wstring>> form_classes;
};
State& state();

class Win32MainWindow : public backend::NativeForm {
 public:
  // Creates the window, hidden. Raises EOutOfResources when the system refuses it.
  explicit Win32MainWindow(const backend::FormParams& params);
  Win32MainWindow(const Win32MainWindow&) = delete;
  Win32MainWindow& operator=(const Win32MainWindow&) = delete;
  ~Win32MainWindow() override;

  Surface& ClientSurface() override { return *surface_; }
  void AddButton(const backend::ButtonParams& params, std::function<void()> on_click) override;
  void Show(int show_command) override;

  HWND Handle() const { return window_; }
  // The button windows, in the order they were added.
  std::vector<HWND> ButtonHandles() const;

  // A font as the layout gives it, for the buttons and for measuring text.
  static GdiObject<HFONT> CreateLayoutFont(const TFont& font);

 private:
  struct Button {
    HWND handle = nullptr;
    GdiObject<HFONT> font;  // outlives the button window: deleted after it
    std::function<void()> on_click;
  };

  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM w, LPARAM l) noexcept;
  static LRESULT CALLBACK ButtonProc(HWND button, UINT message, WPARAM w, LPARAM l) noexcept;
  LRESULT OnMessage(UINT message, WPARAM w, LPARAM l);
  void Clicked(HWND button);
  void FocusFirstButton();
  void UpdateScrollBars();
  void Scroll(int bar, WORD request);
  void ScrollTo(int x, int y);

  HWND window_ = nullptr;
  std::unique_ptr<WindowSurface> surface_;
  std::vector<Button> buttons_;
  bool auto_scroll_ = true;
  int scroll_width_ = 0;
  int scroll_height_ = 0;
  int scroll_x_ = 0;  // how far the controls are scrolled
  int scroll_y_ = 0;
  bool updating_scroll_bars_ = false;
};

}  // namespace win32
