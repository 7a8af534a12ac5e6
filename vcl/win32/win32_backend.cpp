// The window services of vcl/backend.h on the Win32 API.
#include <string>

#include "vcl/backend.h"
#include "vcl/exception.h"
#include "vcl/unicode.h"
#include "vcl/win32/fpu.h"
#include "vcl/win32/main_window.h"
#include "vcl/win32/text.h"
#include "vcl/win32/windows_api.h"

namespace {

// The first form created is the main window: the owner of the stop box.
HWND main_window = nullptr;

class TrackedMainWindow : public win32::MainWindow {
 public:
  using MainWindow::MainWindow;
  ~TrackedMainWindow() override {
    if (main_window == Handle()) main_window = nullptr;
  }
};

}  // namespace

namespace backend {

void InitializeRuntime() { win32::SetExtendedPrecision(); }

std::unique_ptr<NativeForm> CreateForm(const FormParams& params) {
  auto form = std::make_unique<TrackedMainWindow>(params);
  if (main_window == nullptr) main_window = form->Handle();
  return form;
}

void RunMessageLoop() {
  MSG message{};
  // GetMessage gives 0 for WM_QUIT, which closing the main window posts, and -1 on failure.
  while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
}

void ShowStopBox(const std::string& caption, const std::string& text) {
  const std::wstring wide_caption = win32::Widen(caption);
  const std::wstring wide_text = win32::Widen(text);
  // Owned by the main window, the box disables it while it is up and gives it back the focus.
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
  constexpr int kDesignPixelsPerInch = 96;
  return screen ? ::GetDeviceCaps(screen.get(), LOGPIXELSY) : kDesignPixelsPerInch;
}

int MeasureTextHeight(const TFont& font) {
  win32::WindowDC screen(nullptr);
  if (!screen) return 0;
  win32::GdiObject<HFONT> handle = win32::MainWindow::CreateLayoutFont(font);
  if (!handle) return 0;
  win32::Selection selected(screen.get(), handle.get());
  SIZE extent{};
  if (!::GetTextExtentPoint32W(screen.get(), L"0", 1, &extent)) return 0;
  return extent.cy;
}

}  // namespace backend
