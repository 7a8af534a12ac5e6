// The window services of vcl/backend.h on the Win32 API.
//
// What it implements, and where it differs from the FLTK and off-screen backends:
// - Runtime: rounding to nearest, the x87 unit in extended precision (vcl/fpu.h); the
//   program's memory comes from a heap of its own (program_heap.cpp).
// - Forms: a Win32MainWindow, a top-level window of a class registered per form colour, with
//   real push buttons and the system's scroll bars. The icon is the program's own resource
//   (resource_ids.h): the window class and the icon the application gives are not used.
// - Surface: frames go to the client area through a win32::WindowSurface (a DIB section copied
//   1:1). Palette displays get the picture averaged by the system (HALFTONE) onto its palette.
// - Colours: system colours (clBtnFace...) are the system's own, asked at drawing time.
// - Fonts: the layout's font by name, charset and height (CreateFontW), the same for the
//   buttons and for measuring text.
// - Screen density: the screen's LOGPIXELSY, kDesignPixelsPerInch when there is no screen to
//   ask.
// - Start-up show command: the one the process was started with (STARTUPINFO).
// - Executable path: the module's file name (GetModuleFileNameW), from UTF-16 to UTF-8.
// - Stop box: the system's message box, owned by the main window while it lives.
// - Display: the system's; nothing to open.
// - Message loop: runs until WM_QUIT, which closing the main window posts.
#include <string>

#include "vcl/backend.h"
#include "vcl/fpu.h"
#include "vcl/unicode.h"
#include "vcl/win32/text.h"
#include "vcl/win32/win32_main_window.h"
#include "vcl/win32/windows_api.h"

namespace backend {

void InitializeRuntime() { fpu::SetExtendedPrecision(); }

std::unique_ptr<NativeForm> CreateForm(const FormParams& params) {
  return std::make_unique<win32::Win32MainWindow>(params);
}

void RunMessageLoop() {
  MSG message{};
  // GetMessage gives 0 for WM_QUIT, which closing the main window posts, and -1 on failure.
  while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
}

void ShowStopBox(const std::string& caption, const std::string& text, const WindowClass&) {
  const std::wstring wide_caption = win32::Widen(caption);
  const std::wstring wide_text = win32::Widen(text);
  // Owned by the main window, the box disables it while it is up and gives it back the focus.
  const HWND main_window = win32::state().main_window;
  const HWND owner = (main_window != nullptr && ::IsWindow(main_window)) ? main_window : nullptr;
  ::MessageBoxW(owner, wide_text.c_str(), wide_caption.c_str(), MB_OK | MB_ICONSTOP);
}

std::string ExecutablePath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length =
        ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    if (length < path.size()) {
      path.resize(length);
      return Utf8FromUtf16(std::u16string(path.begin(), path.end()));
    }
    path.resize(path.size() * 2);  // truncated: try a larger buffer
  }
}

int StartupShowCommand() {
  STARTUPINFOW info{};
  info.cb = sizeof info;
  ::GetStartupInfoW(&info);
  if ((info.dwFlags & STARTF_USESHOWWINDOW) == 0) return kShowNormal;
  return info.wShowWindow;
}

int ScreenPixelsPerInch() {
  win32::WindowDC screen(nullptr);
  return screen ? ::GetDeviceCaps(screen.get(), LOGPIXELSY) : kDesignPixelsPerInch;
}

int MeasureTextHeight(const TFont& font) {
  win32::WindowDC screen(nullptr);
  if (!screen) return 0;
  win32::GdiObject<HFONT> handle = win32::Win32MainWindow::CreateLayoutFont(font);
  if (!handle) return 0;
  win32::Selection selected(screen.get(), handle.get());
  SIZE extent{};
  if (!::GetTextExtentPoint32W(screen.get(), L"0", 1, &extent)) return 0;
  return extent.cy;
}

}  // namespace backend
