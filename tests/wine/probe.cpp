// A look at the program from outside, for the end-to-end tests under Wine. A second process, as a
// user's tools would be: it finds the program's windows by their captions and reports what they
// show, holds a file open for writing, or starts the program with a given show command.
//
//   probe geometry CAPTION          client area, outer window, button face colour and button,
//                                   in screen pixels, of the shown window
//   probe state CAPTION             enabled, visible, zoomed, iconic, foreground, focus on button
//   probe idle CAPTION SECONDS      waits until the window's thread handles messages again
//   probe box TITLE SECONDS         waits for a message box; prints its place, text, buttons,
//                                   icon and owner
//   probe press-ok TITLE            clicks the OK button of that box
//   probe press TITLE ID            clicks the button ID (IDRETRY, IDCANCEL...) of that box
//   probe click CAPTION ID [SECONDS]  clicks the button ID of a window that is no message box (a
//                                   wizard's Next), once it is shown and enabled
//   probe close CAPTION             the system menu's Close
//   probe hold FILE                 holds FILE open for writing until a line arrives on stdin
//   probe launch SHOW EXE           starts EXE with show command SHOW; prints its process id
//   probe run SECONDS LINE          runs the command line LINE as it stands (a Unix caller's
//                                   arguments would be quoted one by one) and waits for it;
//                                   prints its exit code
//   probe process CAPTION           the process id of the window's program (one the shell
//                                   started, from a shortcut)
//   probe wait PID SECONDS          waits for the process to end; prints its exit code
//   probe gone CAPTION SECONDS      waits until no window has that caption
//
// A window is looked at only once it has its button (a box: its text and a button), and
// geometry and box only once it is shown; what cannot be answered in full within the time is
// reported on stderr with a non-zero exit, never answered in part.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "vcl/win32/text.h"
#include "vcl/win32/windows_api.h"
// After windows.h, which it needs.
#include <shellapi.h>

namespace {

constexpr int kUsage = 2;
constexpr int kNotFound = 3;
constexpr DWORD kPollMs = 50;
constexpr int kFindSeconds = 30;
// The text of a message box sits in a static control with this id.
constexpr int kMessageBoxTextId = 0xFFFF;

// Every command either answers in full or prints what it did not find and exits non-zero: a
// partial answer would let a test read a window that is not there yet.
int Fail(const std::string& what) {
  std::fprintf(stderr, "quenla_wine_probe: %s\n", what.c_str());
  return kNotFound;
}

HWND FirstButton(HWND parent) { return ::FindWindowExW(parent, nullptr, L"Button", nullptr); }

// Waits up to `seconds` for a top-level window of that class and caption that `ready` accepts.
template <class Ready>
HWND FindTopLevel(const wchar_t* window_class, const std::wstring& caption, int seconds,
                  Ready ready) {
  const DWORD deadline = ::GetTickCount() + static_cast<DWORD>(seconds) * 1000;
  for (;;) {
    HWND found = ::FindWindowW(window_class, caption.c_str());
    if (found && ready(found)) return found;
    if (static_cast<LONG>(::GetTickCount() - deadline) >= 0) return nullptr;
    ::Sleep(kPollMs);
  }
}

// The main window once it has its button: the window exists from CreateWindowExW on, its button
// a moment later.
HWND FindMain(const std::string& caption) {
  return FindTopLevel(nullptr, win32::Widen(caption), kFindSeconds,
                      [](HWND main) { return FirstButton(main) != nullptr; });
}

// The main window once it is shown as well.
HWND FindShownMain(const std::string& caption) {
  return FindTopLevel(nullptr, win32::Widen(caption), kFindSeconds, [](HWND main) {
    return FirstButton(main) != nullptr && ::IsWindowVisible(main);
  });
}

std::string TextOf(HWND window) {
  const int length = ::GetWindowTextLengthW(window);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  ::GetWindowTextW(window, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(length));
  return win32::Narrow(text);
}

std::string ClassOf(HWND window) {
  wchar_t name[64] = {};
  ::GetClassNameW(window, name, 64);
  return win32::Narrow(name);
}

constexpr int kIconSide = 32;

// A 32 by 32 picture as 0x00RRGGBB pixels, drawn by `paint` on a memory DC.
template <class Paint>
std::vector<std::uint32_t> Pixels(Paint paint) {
  std::vector<std::uint32_t> pixels(kIconSide * kIconSide);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = kIconSide;
  info.bmiHeader.biHeight = -kIconSide;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HDC dc = ::CreateCompatibleDC(nullptr);
  HBITMAP bitmap = ::CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ previous = ::SelectObject(dc, bitmap);
  paint(dc);
  ::GdiFlush();
  std::memcpy(pixels.data(), bits, pixels.size() * sizeof(std::uint32_t));
  ::SelectObject(dc, previous);
  ::DeleteObject(bitmap);
  ::DeleteDC(dc);
  for (std::uint32_t& p : pixels) p &= 0x00FFFFFFu;
  return pixels;
}

// What the screen shows of a window's top-left 32 by 32 pixels: icon handles belong to the
// process that loaded them, their pictures on the screen do not.
std::vector<std::uint32_t> ShownIcon(HWND window) {
  RECT r{};
  ::GetWindowRect(window, &r);
  return Pixels([&](HDC dc) {
    HDC screen = ::GetDC(nullptr);
    ::BitBlt(dc, 0, 0, kIconSide, kIconSide, screen, r.left, r.top, SRCCOPY);
    ::ReleaseDC(nullptr, screen);
  });
}

// A system icon drawn over a plain background.
std::vector<std::uint32_t> SystemIcon(const wchar_t* id, std::uint32_t background) {
  return Pixels([&](HDC dc) {
    const COLORREF color =
        ((background & 0xFFu) << 16) | (background & 0xFF00u) | (background >> 16);
    HBRUSH brush = ::CreateSolidBrush(color);
    RECT all{0, 0, kIconSide, kIconSide};
    ::FillRect(dc, &all, brush);
    ::DeleteObject(brush);
    ::DrawIconEx(dc, 0, 0, ::LoadIconW(nullptr, id), kIconSide, kIconSide, 0, nullptr, DI_NORMAL);
  });
}

int Geometry(const std::string& caption) {
  HWND main = FindShownMain(caption);
  if (!main) return Fail("no shown window \"" + caption + "\" with a button");
  HWND button = FirstButton(main);
  RECT client{}, outer{};
  ::GetClientRect(main, &client);
  ::GetWindowRect(main, &outer);
  POINT origin{0, 0};
  ::ClientToScreen(main, &origin);
  std::printf("client %ld %ld %ld %ld\n", origin.x, origin.y, client.right, client.bottom);
  std::printf("outer %ld %ld %ld %ld\n", outer.left, outer.top, outer.right - outer.left,
              outer.bottom - outer.top);
  // The system's button face, which the form is painted in before any run.
  const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
  std::printf("face %lu %lu %lu\n", face & 0xFFu, (face >> 8) & 0xFFu, (face >> 16) & 0xFFu);
  RECT b{};
  ::GetWindowRect(button, &b);
  // As client coordinates of the main window: left, top, right, bottom.
  POINT corners[2] = {{b.left, b.top}, {b.right, b.bottom}};
  ::MapWindowPoints(nullptr, main, corners, 2);
  std::printf("button %ld %ld %ld %ld\n", corners[0].x, corners[0].y, corners[1].x, corners[1].y);
  return 0;
}

int State(const std::string& caption) {
  HWND main = FindMain(caption);
  if (!main) return Fail("no window \"" + caption + "\" with a button");
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  const DWORD thread = ::GetWindowThreadProcessId(main, nullptr);
  ::GetGUIThreadInfo(thread, &info);
  HWND button = FirstButton(main);
  std::printf("enabled %d\nvisible %d\nzoomed %d\niconic %d\nforeground %d\nfocus_on_button %d\n",
              ::IsWindowEnabled(main) ? 1 : 0, ::IsWindowVisible(main) ? 1 : 0,
              ::IsZoomed(main) ? 1 : 0, ::IsIconic(main) ? 1 : 0,
              ::GetForegroundWindow() == main ? 1 : 0, info.hwndFocus == button ? 1 : 0);
  return 0;
}

int Idle(const std::string& caption, int seconds) {
  HWND main = FindMain(caption);
  if (!main) return Fail("no window \"" + caption + "\" with a button");
  const DWORD deadline = ::GetTickCount() + static_cast<DWORD>(seconds) * 1000;
  for (;;) {
    DWORD_PTR ignored = 0;
    if (::SendMessageTimeoutW(main, WM_NULL, 0, 0, SMTO_NORMAL, 1000, &ignored)) {
      std::printf("idle\n");
      return 0;
    }
    if (!::IsWindow(main)) return Fail("the window went away before it was idle");
    if (static_cast<LONG>(::GetTickCount() - deadline) >= 0)
      return Fail("the window's thread handled no message in " + std::to_string(seconds) + " s");
  }
}

// Waits up to `seconds` for a shown top-level window of that class (any, given none) and caption
// that `ready` accepts: a message box and the window that owns it may share their caption (an
// installer's). Spaces that end a caption do not count: a wizard's pages add one to it.
template <class Ready>
HWND FindShown(const wchar_t* window_class, const std::string& caption, int seconds, Ready ready) {
  const DWORD deadline = ::GetTickCount() + static_cast<DWORD>(seconds) * 1000;
  for (;;) {
    for (HWND found = ::FindWindowExW(nullptr, nullptr, window_class, nullptr); found;
         found = ::FindWindowExW(nullptr, found, window_class, nullptr)) {
      std::string text = TextOf(found);
      text.erase(text.find_last_not_of(' ') + 1);
      if (text == caption && ::IsWindowVisible(found) && ready(found)) return found;
    }
    if (static_cast<LONG>(::GetTickCount() - deadline) >= 0) return nullptr;
    ::Sleep(kPollMs);
  }
}

// A wizard's frame has a text of that id too (any static's), but it holds its pages, dialogs of
// their own; a message box holds none.
bool IsMessageBox(HWND dialog) {
  return ::GetDlgItem(dialog, kMessageBoxTextId) != nullptr &&
         ::FindWindowExW(dialog, nullptr, L"#32770", nullptr) == nullptr;
}

// A message box once it is shown with its text and the button `id`.
HWND FindBox(const std::string& title, int seconds, int id = IDOK) {
  return FindShown(L"#32770", title, seconds, [id](HWND box) {
    return IsMessageBox(box) && ::GetDlgItem(box, id) != nullptr;
  });
}

// What a box's icon shows: "none" without one, else the system icon it matches, "other" for
// none of them.
std::string IconOf(HWND box) {
  std::string icon = "none";
  for (HWND child = ::GetWindow(box, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    if (ClassOf(child) != "Static" || (::GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) != SS_ICON)
      continue;
    const std::vector<std::uint32_t> shown = ShownIcon(child);
    const std::pair<const wchar_t*, const char*> kinds[] = {{IDI_HAND, "stop"},
                                                            {IDI_EXCLAMATION, "exclamation"},
                                                            {IDI_ASTERISK, "information"},
                                                            {IDI_QUESTION, "question"}};
    icon = "other";
    for (const auto& [id, name] : kinds)
      if (SystemIcon(id, shown.front()) == shown) icon = name;
  }
  return icon;
}

int Box(const std::string& title, int seconds) {
  const DWORD deadline = ::GetTickCount() + static_cast<DWORD>(seconds) * 1000;
  // Its buttons are made with it, before it is shown: any of them will do.
  HWND box = FindShown(L"#32770", title, seconds, [](HWND dialog) {
    return IsMessageBox(dialog) && FirstButton(dialog) != nullptr;
  });
  if (!box) return Fail("no shown message box \"" + title + "\" with a text and a button");
  const std::string text = TextOf(::GetDlgItem(box, kMessageBoxTextId));
  std::vector<std::string> buttons;
  for (HWND child = ::GetWindow(box, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
    if (ClassOf(child) == "Button") buttons.push_back(std::to_string(::GetDlgCtrlID(child)));
  // The icon is read off the screen: a box shown a moment ago may not have painted it yet.
  std::string icon = IconOf(box);
  while (icon == "other" && static_cast<LONG>(::GetTickCount() - deadline) < 0) {
    ::Sleep(kPollMs);
    icon = IconOf(box);
  }
  HWND owner = ::GetWindow(box, GW_OWNER);
  RECT r{};
  ::GetWindowRect(box, &r);
  std::printf("rect %ld %ld %ld %ld\n", r.left, r.top, r.right, r.bottom);
  std::string one_line;  // a line break in the text shows as \n
  for (char c : text) one_line += (c == '\n') ? std::string("\\n") : std::string(1, c);
  std::printf("text %s\n", one_line.c_str());
  std::printf("buttons");
  for (const std::string& id : buttons) std::printf(" %s", id.c_str());
  std::printf("\nicon %s\nowner %s\nowner_enabled %d\n", icon.c_str(),
              owner ? TextOf(owner).c_str() : "", owner && ::IsWindowEnabled(owner) ? 1 : 0);
  return 0;
}

int PressOk(const std::string& title) {
  HWND box = FindBox(title, kFindSeconds);
  if (!box) return Fail("no shown message box \"" + title + "\" with an OK button");
  ::PostMessageW(::GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
  return 0;
}

int Press(const std::string& title, int id) {
  HWND box = FindBox(title, kFindSeconds, id);
  if (!box)
    return Fail("no shown message box \"" + title + "\" with a button " + std::to_string(id));
  ::PostMessageW(::GetDlgItem(box, id), BM_CLICK, 0, 0);
  return 0;
}

// Sent, not posted: a wizard has gone on to its next page when the click returns, so that the
// next click meets that page's button.
int Click(const std::string& caption, int id, int seconds) {
  HWND window = FindShown(nullptr, caption, seconds, [id](HWND shown) {
    HWND button = ::GetDlgItem(shown, id);
    return !IsMessageBox(shown) && button && ::IsWindowVisible(button) && ::IsWindowEnabled(button);
  });
  if (!window)
    return Fail("no shown window \"" + caption + "\" with an enabled button " + std::to_string(id));
  ::SendMessageW(::GetDlgItem(window, id), BM_CLICK, 0, 0);
  return 0;
}

int Close(const std::string& caption) {
  HWND main = FindMain(caption);
  if (!main) return Fail("no window \"" + caption + "\" with a button to close");
  ::PostMessageW(main, WM_SYSCOMMAND, SC_CLOSE, 0);
  return 0;
}

int Hold(const std::string& file) {
  const std::wstring name = win32::Widen(file);
  HANDLE handle = ::CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return Fail("cannot open " + file + " for writing");
  std::printf("held\n");
  std::fflush(stdout);
  std::string line;
  std::getline(std::cin, line);
  ::CloseHandle(handle);
  return 0;
}

int Launch(int show, const std::string& exe) {
  std::wstring command = L"\"" + win32::Widen(exe) + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = static_cast<WORD>(show);
  PROCESS_INFORMATION process{};
  if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process))
    return Fail("cannot start " + exe);
  std::printf("%lu\n", process.dwProcessId);
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  return 0;
}

int Run(int seconds, const std::string& line) {
  std::wstring command = win32::Widen(line);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process))
    return Fail("cannot run " + line);
  ::CloseHandle(process.hThread);
  const DWORD waited = ::WaitForSingleObject(process.hProcess, static_cast<DWORD>(seconds) * 1000);
  DWORD code = 0;
  ::GetExitCodeProcess(process.hProcess, &code);
  ::CloseHandle(process.hProcess);
  if (waited != WAIT_OBJECT_0)
    return Fail(line + " still runs after " + std::to_string(seconds) + " s");
  std::printf("%lu\n", code);
  return 0;
}

int Process(const std::string& caption) {
  HWND main = FindMain(caption);
  if (!main) return Fail("no window \"" + caption + "\" with a button");
  DWORD pid = 0;
  ::GetWindowThreadProcessId(main, &pid);
  std::printf("%lu\n", pid);
  return 0;
}

int Wait(DWORD pid, int seconds) {
  HANDLE process = ::OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION, FALSE, pid);
  if (!process) return Fail("no process " + std::to_string(pid));
  const DWORD waited = ::WaitForSingleObject(process, static_cast<DWORD>(seconds) * 1000);
  if (waited != WAIT_OBJECT_0) {
    ::CloseHandle(process);
    return Fail("process " + std::to_string(pid) + " still runs after " + std::to_string(seconds) +
                " s");
  }
  DWORD code = 0;
  ::GetExitCodeProcess(process, &code);
  ::CloseHandle(process);
  std::printf("%lu\n", code);
  return 0;
}

// Waits until no top-level window has that caption: the window of a program that was ended
// may outlive its process by a moment, and the next program's window must not be mistaken for it.
int Gone(const std::string& caption, int seconds) {
  const std::wstring wide = win32::Widen(caption);
  const DWORD deadline = ::GetTickCount() + static_cast<DWORD>(seconds) * 1000;
  while (::FindWindowW(nullptr, wide.c_str())) {
    if (static_cast<LONG>(::GetTickCount() - deadline) >= 0)
      return Fail("a window \"" + caption + "\" is still there after " + std::to_string(seconds) +
                  " s");
    ::Sleep(kPollMs);
  }
  return 0;
}

// The arguments in UTF-8 as they were given: main's are in the ANSI code page, where a caption's
// accented letters may have no place.
std::vector<std::string> Arguments() {
  int count = 0;
  wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  std::vector<std::string> args;
  for (int i = 1; wide && i < count; ++i) args.push_back(win32::Narrow(wide[i]));
  ::LocalFree(wide);
  return args;
}

}  // namespace

int main() {
  const std::vector<std::string> args = Arguments();
  if (args.size() == 2 && args[0] == "geometry") return Geometry(args[1]);
  if (args.size() == 2 && args[0] == "state") return State(args[1]);
  if (args.size() == 3 && args[0] == "idle") return Idle(args[1], std::atoi(args[2].c_str()));
  if (args.size() == 3 && args[0] == "box") return Box(args[1], std::atoi(args[2].c_str()));
  if (args.size() == 2 && args[0] == "press-ok") return PressOk(args[1]);
  if (args.size() == 3 && args[0] == "press") return Press(args[1], std::atoi(args[2].c_str()));
  if ((args.size() == 3 || args.size() == 4) && args[0] == "click")
    return Click(args[1], std::atoi(args[2].c_str()),
                 args.size() == 4 ? std::atoi(args[3].c_str()) : kFindSeconds);
  if (args.size() == 2 && args[0] == "close") return Close(args[1]);
  if (args.size() == 2 && args[0] == "hold") return Hold(args[1]);
  if (args.size() == 3 && args[0] == "launch") return Launch(std::atoi(args[1].c_str()), args[2]);
  if (args.size() == 3 && args[0] == "run") return Run(std::atoi(args[1].c_str()), args[2]);
  if (args.size() == 2 && args[0] == "process") return Process(args[1]);
  if (args.size() == 3 && args[0] == "wait")
    return Wait(static_cast<DWORD>(std::strtoul(args[1].c_str(), nullptr, 10)),
                std::atoi(args[2].c_str()));
  if (args.size() == 3 && args[0] == "gone") return Gone(args[1], std::atoi(args[2].c_str()));
  std::fprintf(stderr,
               "usage: probe geometry|state|idle|box|press-ok|press|click|close|hold|launch|run|"
               "process|wait|gone ...\n");
  return kUsage;
}
