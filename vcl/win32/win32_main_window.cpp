/*
 * Runs a form as a top-level window with push buttons and scroll bars. WindowProc finds the object
 * through the window's user data, set while the window is being created, and hands messages to
 * OnMessage, which routes clicks to the matching button's callback and scroll requests to Scroll.
 * A resize or an added button leads to UpdateScrollBars; with automatic scrolling on, both paths
 * end in ScrollTo, which moves the children and records the offsets that AddButton subtracts from
 * later positions. The process-wide State keeps the main window, the registered classes and the
 * button procedure that ButtonProc forwards to.
 */
#include "vcl/win32/win32_main_window.h"

#include <algorithm>
#include <exception>
#include <string>

#include "vcl/exception.h"
#include "vcl/win32/resource_ids.h"
#include "vcl/win32/system_error.h"
#include "vcl/win32/text.h"

namespace win32 {

namespace {

constexpr wchar_t kButtonClass[] = L"BUTTON";
constexpr DWORD kFormStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
constexpr DWORD kButtonStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
constexpr int kFirstButtonId = 1;
constexpr int kScrollLine = 8;  // pixels a scroll-bar arrow moves

HINSTANCE ThisModule() { return ::GetModuleHandleW(nullptr); }

// The class background: system colours through their COLOR_ index, a plain colour as a brush.
HBRUSH BackgroundBrush(TColor color) {
  // Win32 takes a colour index plus one in place of a brush handle, so that index 0 is not
  // mistaken for no brush: a low byte of 15 gives 16.
  if (IsSystemColor(color))
    return reinterpret_cast<HBRUSH>(static_cast<INT_PTR>((color & 0xFFu) + 1));
  return ::CreateSolidBrush(color & kRgbMask);
}

// The program's own icon when it carries one (test programs do not), else the system's.
HICON ApplicationIcon() {
  if (HICON icon = ::LoadIconW(ThisModule(), MAKEINTRESOURCEW(QUENLA_ICON_ID))) return icon;
  return ::LoadIconW(nullptr, IDI_APPLICATION);
}

// One window class per form colour, registered on first use and kept for the process.
const wchar_t* FormClassFor(TColor color, WNDPROC procedure) {
  std::vector<std::pair<TColor, std::wstring>>& registered = state().form_classes;
  for (const auto& [c, name] : registered)
    if (c == color) return name.c_str();
  // The colour makes the class name unique: 255 gives QuenlaForm255. The class enters the list
  // only after registration succeeds, so a failed colour is tried again next time.
  std::wstring name = L"QuenlaForm" + std::to_wstring(color);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = procedure;
  wc.hInstance = ThisModule();
  wc.hIcon = ApplicationIcon();
  wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = BackgroundBrush(color);
  wc.lpszClassName = name.c_str();
  if (!::RegisterClassExW(&wc)) ThrowOutOfResources(::GetLastError());
  registered.emplace_back(color, std::move(name));
  return registered.back().second.c_str();
}

bool AnyModifierDown() {
  constexpr SHORT kDown = static_cast<SHORT>(0x8000);
  return (::GetKeyState(VK_SHIFT) & kDown) || (::GetKeyState(VK_CONTROL) & kDown) ||
         (::GetKeyState(VK_MENU) & kDown);
}

}  // namespace

State& state() {
  static State s;
  return s;
}

GdiObject<HFONT> Win32MainWindow::CreateLayoutFont(const TFont& font) {
  const std::wstring face = Widen(font.Name);
  return GdiObject<HFONT>(::CreateFontW(font.Height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                                        static_cast<DWORD>(font.Charset), OUT_DEFAULT_PRECIS,
                                        CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                        DEFAULT_PITCH | FF_DONTCARE, face.c_str()));
}

Win32MainWindow::Win32MainWindow(const backend::FormParams& params)
    : auto_scroll_(params.auto_scroll),
      scroll_width_(params.scroll_width),
      scroll_height_(params.scroll_height) {
  const std::wstring caption = Widen(params.caption);
  // The object travels as the creation parameter, which WindowProc picks up in WM_NCCREATE, so
  // window_ is already set for later messages sent before this call returns.
  const HWND created = ::CreateWindowExW(
      0, FormClassFor(params.color, &Win32MainWindow::WindowProc), caption.c_str(), kFormStyle,
      params.left, params.top, params.width, params.height, nullptr, nullptr, ThisModule(), this);
  if (created == nullptr) ThrowOutOfResources(::GetLastError());
  window_ = created;
  surface_ = std::make_unique<WindowSurface>(window_);
  if (state().main_window == nullptr) state().main_window = window_;
}

Win32MainWindow::~Win32MainWindow() {
  if (state().main_window == window_) state().main_window = nullptr;
  // The surface lets go of the window's device context while the window still exists.
  surface_.reset();
  // WindowProc clears window_ on WM_NCDESTROY, so a window the system has already destroyed is not
  // destroyed twice.
  if (window_ != nullptr && ::IsWindow(window_)) {
    ::ShowWindow(window_, SW_HIDE);
    ::DestroyWindow(window_);  // the buttons go with it, before their fonts
  }
}

std::vector<HWND> Win32MainWindow::ButtonHandles() const {
  std::vector<HWND> handles;
  for (const Button& b : buttons_) handles.push_back(b.handle);
  return handles;
}

void Win32MainWindow::AddButton(const backend::ButtonParams& params,
                                std::function<void()> on_click) {
  Button button;
  button.font = CreateLayoutFont(params.font);
  button.on_click = std::move(on_click);
  const std::wstring caption = Widen(params.caption);
  const int id = kFirstButtonId + static_cast<int>(buttons_.size());
  // Bounds are in unscrolled form coordinates: a Left of 100 with the form scrolled by 30 is
  // created at 70.
  button.handle = ::CreateWindowExW(
      0, kButtonClass, caption.c_str(), kButtonStyle, params.bounds.Left - scroll_x_,
      params.bounds.Top - scroll_y_, params.bounds.Width(), params.bounds.Height(), window_,
      reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), ThisModule(), nullptr);
  if (button.handle == nullptr) ThrowOutOfResources(::GetLastError());
  if (button.font)
    ::SendMessageW(button.handle, WM_SETFONT, reinterpret_cast<WPARAM>(button.font.get()), FALSE);
  // Enter is no push button's key of its own: a subclass gives it the click.
  const auto previous = reinterpret_cast<WNDPROC>(::SetWindowLongPtrW(
      button.handle, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Win32MainWindow::ButtonProc)));
  if (state().button_class_proc == nullptr) state().button_class_proc = previous;
  buttons_.push_back(std::move(button));
  UpdateScrollBars();
}

void Win32MainWindow::Show(int show_command) {
  int command = SW_SHOWNORMAL;
  if (show_command == backend::kShowMaximized) command = SW_SHOWMAXIMIZED;
  if (show_command == backend::kShowMinNoActive) command = SW_SHOWMINNOACTIVE;
  ::ShowWindow(window_, command);
  ::UpdateWindow(window_);
}

LRESULT CALLBACK Win32MainWindow::WindowProc(HWND window, UINT message, WPARAM w,
                                             LPARAM l) noexcept {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(l);
    auto* self = static_cast<Win32MainWindow*>(create->lpCreateParams);
    self->window_ = window;
    ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<Win32MainWindow*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  // Some messages, such as WM_GETMINMAXINFO, arrive before WM_NCCREATE, when no object is attached
  // yet.
  if (self == nullptr) return ::DefWindowProcW(window, message, w, l);
  if (message == WM_NCDESTROY) {
    ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    self->window_ = nullptr;
    return ::DefWindowProcW(window, message, w, l);
  }
  return self->OnMessage(message, w, l);
}

LRESULT CALLBACK Win32MainWindow::ButtonProc(HWND button, UINT message, WPARAM w,
                                             LPARAM l) noexcept {
  // The parent gets the same WM_COMMAND a mouse click produces, so both reach Clicked. With Shift,
  // Ctrl or Alt held, Enter goes on to the class procedure.
  if (message == WM_KEYDOWN && w == VK_RETURN && !AnyModifierDown()) {
    ::SendMessageW(::GetParent(button), WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(button), BN_CLICKED),
                   reinterpret_cast<LPARAM>(button));
    return 0;
  }
  // The Enter character that follows the key press has nothing more to do.
  if (message == WM_CHAR && w == L'\r') return 0;
  return ::CallWindowProcW(state().button_class_proc, button, message, w, l);
}

LRESULT Win32MainWindow::OnMessage(UINT message, WPARAM w, LPARAM l) {
  switch (message) {
    case WM_COMMAND:
      // BN_CLICKED is 0, the same high word a menu command carries, so the non-zero control handle
      // in l tells a button's click apart.
      if (HIWORD(w) == BN_CLICKED && l != 0) {
        Clicked(reinterpret_cast<HWND>(l));
        return 0;
      }
      break;
    case WM_ACTIVATE:
      // The only tab stop takes the focus whenever the window becomes active.
      if (LOWORD(w) != WA_INACTIVE && HIWORD(w) == 0 && !buttons_.empty()) {
        FocusFirstButton();
        return 0;
      }
      break;
    case WM_SETFOCUS:
      if (!buttons_.empty()) {
        FocusFirstButton();
        return 0;
      }
      break;
    case WM_CLOSE:
      // Closing ends the message loop; the application then hides and destroys the window.
      ::PostQuitMessage(0);
      return 0;
    case WM_SIZE:
      UpdateScrollBars();
      break;
    case WM_HSCROLL:
      Scroll(SB_HORZ, LOWORD(w));
      return 0;
    case WM_VSCROLL:
      Scroll(SB_VERT, LOWORD(w));
      return 0;
    default:
      break;
  }
  return ::DefWindowProcW(window_, message, w, l);
}

void Win32MainWindow::Clicked(HWND button) {
  for (const Button& b : buttons_) {
    if (b.handle != button) continue;
    // The handler's own failures are shown by the form; nothing may unwind through the
    // system's frames beneath this procedure.
    try {
      if (b.on_click) b.on_click();
    } catch (...) {
      std::terminate();
    }
    return;
  }
}

void Win32MainWindow::FocusFirstButton() { ::SetFocus(buttons_.front().handle); }

void Win32MainWindow::UpdateScrollBars() {
  // SetScrollInfo can show or hide a bar, which resizes the client area and sends WM_SIZE back
  // into this method; the flag makes that nested call return.
  if (!auto_scroll_ || updating_scroll_bars_ || window_ == nullptr) return;
  updating_scroll_bars_ = true;
  // Showing one bar narrows the client area, which may call for the other: settle in a few steps.
  constexpr int kSettleSteps = 3;
  // Take an extent of 600 by 400, a client area of 610 by 390 and bars 17 pixels thick: the first
  // step shows the vertical bar and leaves 593 wide, the second adds the horizontal bar and leaves
  // 373 high, and the third updates the page sizes and finds no change.
  for (int step = 0; step < kSettleSteps; ++step) {
    RECT before{};
    ::GetClientRect(window_, &before);
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_PAGE;
    info.nMin = 0;
    // The range is inclusive, so an extent of 600 runs from 0 to 599; a page of 600 or more then
    // hides the bar.
    info.nMax = std::max(scroll_width_ - 1, 0);
    info.nPage = static_cast<UINT>(std::max<LONG>(before.right, 0));
    ::SetScrollInfo(window_, SB_HORZ, &info, TRUE);
    info.nMax = std::max(scroll_height_ - 1, 0);
    info.nPage = static_cast<UINT>(std::max<LONG>(before.bottom, 0));
    ::SetScrollInfo(window_, SB_VERT, &info, TRUE);
    RECT after{};
    ::GetClientRect(window_, &after);
    if (after.right == before.right && after.bottom == before.bottom) break;
  }
  updating_scroll_bars_ = false;
  // A larger client area may have pulled the position back.
  ScrollTo(::GetScrollPos(window_, SB_HORZ), ::GetScrollPos(window_, SB_VERT));
}

void Win32MainWindow::Scroll(int bar, WORD request) {
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_ALL;
  if (!::GetScrollInfo(window_, bar, &info)) return;
  int position = info.nPos;
  const int page = static_cast<int>(info.nPage);
  // Left and right requests share their values with up and down, so these cases serve both bars.
  switch (request) {
    case SB_LINEUP:
      position -= kScrollLine;
      break;
    case SB_LINEDOWN:
      position += kScrollLine;
      break;
    case SB_PAGEUP:
      position -= page;
      break;
    case SB_PAGEDOWN:
      position += page;
      break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
      // This is the full 32-bit drag position; the message itself carries only 16 bits.
      position = info.nTrackPos;
      break;
    case SB_TOP:
      position = info.nMin;
      break;
    case SB_BOTTOM:
      position = info.nMax;
      break;
    default:
      return;
  }
  // The last position still shows a full page: a maximum of 599 and a page of 400 give 200. A page
  // larger than the range would put it below nMin, so max holds it there, as clamp needs a high
  // bound no lower than the low one.
  const int last = std::max(info.nMin, info.nMax - std::max(page, 1) + 1);
  position = std::clamp(position, info.nMin, last);
  ::SetScrollPos(window_, bar, position, TRUE);
  ScrollTo(::GetScrollPos(window_, SB_HORZ), ::GetScrollPos(window_, SB_VERT));
}

void Win32MainWindow::ScrollTo(int x, int y) {
  // Content moves against the position: going from 0 to 40 gives a dx of -40, a shift to the left.
  // SW_SCROLLCHILDREN takes the buttons along, so their placement keeps matching the stored
  // offsets.
  const int dx = scroll_x_ - x;
  const int dy = scroll_y_ - y;
  if (dx == 0 && dy == 0) return;
  scroll_x_ = x;
  scroll_y_ = y;
  ::ScrollWindowEx(window_, dx, dy, nullptr, nullptr, nullptr, nullptr,
                   SW_SCROLLCHILDREN | SW_INVALIDATE | SW_ERASE);
}

}  // namespace win32
