// The Win32 main window and its drawing surface, on a real window (Wine on the test's X server).
#include <gtest/gtest.h>

#include <vector>

#include "tests/support/bmp_writer.h"
#include "tests/support/designed_form.h"
#include "vcl/bitmap.h"
#include "vcl/canvas.h"
#include "vcl/exception.h"
#include "vcl/offscreen/offscreen_window.h"
#include "vcl/win32/text.h"
#include "vcl/win32/win32_main_window.h"
#include "vcl/win32/window_surface.h"
#include "vcl/win32/windows_api.h"

namespace {

// Exercises a real main window with one button by sending messages to its handles and reading back
// styles, positions, focus and screen pixels. The fixture builds the window hidden for each test,
// and the button's callback counts into clicks_. Tests that need focus or pixels call
// ShowAndActivate first. Drawing goes through the window's surface, which is released before the
// screen is read, and one test repeats the same drawing on an offscreen window as the reference.
constexpr TRect kButton = designed_window::kButtonArea;

// The window owns both handles, so main_ and button_ are valid only until TearDown resets it. The
// click callback captures the fixture, which therefore has to outlive the window.
class Win32Window : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = std::make_unique<win32::Win32MainWindow>(DesignedForm());
    window_->AddButton(backend::ButtonParams{"Start with Ti", kButton, TFont{}},
                       [this] { ++clicks_; });
    main_ = window_->Handle();
    // Must follow AddButton: front() needs a list that is not empty.
    button_ = window_->ButtonHandles().front();
  }
  void TearDown() override {
    // The window goes first, so that messages posted while it is destroyed are drained as well.
    window_.reset();
    // A close leaves its quit message behind; it must not reach the next test.
    MSG m;
    while (::PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    }
  }
  // The system may refuse to bring a window to the foreground; SetActiveWindow still activates it
  // within this thread.
  void ShowAndActivate() {
    window_->Show(backend::kShowNormal);
    ::SetForegroundWindow(main_);
    ::SetActiveWindow(main_);
  }
  // The colour the screen shows at a client pixel, read back from the window.
  Pixel32 ScreenPixel(int x, int y) {
    // GetPixel returns red in the low byte, while a Pixel32 has it in the high one: 0x00E6E617
    // becomes 0x17E6E6. The mask also turns a failed read, CLR_INVALID, into white.
    win32::WindowDC dc(main_);
    return ColorToPixel(::GetPixel(dc.get(), x, y) & 0x00FFFFFFu);
  }

  std::unique_ptr<win32::Win32MainWindow> window_;
  HWND main_ = nullptr;
  HWND button_ = nullptr;
  int clicks_ = 0;
};

TEST_F(Win32Window, IsCreatedHiddenAtItsDesignedPlaceWithTheFormColourAndClippedChildren) {
  EXPECT_FALSE(::IsWindowVisible(main_));
  RECT outer{};
  ::GetWindowRect(main_, &outer);
  EXPECT_EQ(outer.left, 192);
  EXPECT_EQ(outer.top, 114);
  EXPECT_EQ(outer.right - outer.left, 696);
  EXPECT_EQ(outer.bottom - outer.top, 480);
  const LONG style = ::GetWindowLongW(main_, GWL_STYLE);
  // The constant combines several style bits, so all of them are compared; a plain truth test
  // would pass with just one.
  EXPECT_EQ(style & WS_OVERLAPPEDWINDOW, WS_OVERLAPPEDWINDOW);
  EXPECT_TRUE(style & WS_CLIPCHILDREN);
  // A class background given as a system colour is stored as its index plus one, because 0 means
  // no brush.
  EXPECT_EQ(::GetClassLongPtrW(main_, GCLP_HBRBACKGROUND), COLOR_BTNFACE + 1);
  wchar_t caption[64] = {};
  ::GetWindowTextW(main_, caption, 64);
  EXPECT_STREQ(caption, L"Quenla et une feuille dans le vent");
}

TEST_F(Win32Window, TheButtonIsAPushButtonTabStopWithTheLayoutsFont) {
  const LONG style = ::GetWindowLongW(button_, GWL_STYLE);
  // BS_PUSHBUTTON is 0, so it can only be recognised by masking out the type and comparing.
  EXPECT_EQ(style & BS_TYPEMASK, BS_PUSHBUTTON);
  EXPECT_TRUE(style & WS_TABSTOP);
  // Window rectangles come in screen coordinates; MapWindowPoints takes the RECT as two points and
  // moves them into the main window's client area.
  RECT r{};
  ::GetWindowRect(button_, &r);
  ::MapWindowPoints(nullptr, main_, reinterpret_cast<POINT*>(&r), 2);
  EXPECT_EQ((TRect{r.left, r.top, r.right, r.bottom}), kButton);
  wchar_t caption[32] = {};
  ::GetWindowTextW(button_, caption, 32);
  EXPECT_STREQ(caption, L"Start with Ti");
  const auto font = reinterpret_cast<HFONT>(::SendMessageW(button_, WM_GETFONT, 0, 0));
  // A null WM_GETFONT reply would mean the button uses the system font.
  ASSERT_NE(font, nullptr);
  LOGFONTW logical{};
  ASSERT_NE(::GetObjectW(font, sizeof logical, &logical), 0);
  // A negative height asks for a character height of 11 pixels, not a cell height.
  EXPECT_EQ(logical.lfHeight, -11);
  EXPECT_STREQ(logical.lfFaceName, L"MS Sans Serif");
}

// A key or mouse gesture as the button receives it, and how many clicks it must make.
struct Gesture {
  const char* what;
  std::vector<UINT> messages;  // sent in order, with wParam `key` for key messages
  WPARAM key;
  BYTE modifier;  // a key held down meanwhile, or 0
  int clicks;
};

TEST_F(Win32Window, SpaceEnterAndMouseClickTheButtonEscapeAndModifiedEnterDoNot) {
  // Enter includes its WM_CHAR to show that the character does not click a second time. In a
  // double-click the second press arrives as WM_LBUTTONDBLCLK and must count like a first one,
  // hence 2.
  const Gesture gestures[] = {
      {"Enter", {WM_KEYDOWN, WM_CHAR, WM_KEYUP}, VK_RETURN, 0, 1},
      {"Shift+Enter", {WM_KEYDOWN, WM_KEYUP}, VK_RETURN, VK_SHIFT, 0},
      {"Ctrl+Enter", {WM_KEYDOWN, WM_KEYUP}, VK_RETURN, VK_CONTROL, 0},
      {"Alt+Enter", {WM_KEYDOWN, WM_KEYUP}, VK_RETURN, VK_MENU, 0},
      {"Space", {WM_KEYDOWN, WM_KEYUP}, VK_SPACE, 0, 1},
      {"Escape", {WM_KEYDOWN, WM_CHAR, WM_KEYUP}, VK_ESCAPE, 0, 0},
      {"click", {WM_LBUTTONDOWN, WM_LBUTTONUP}, 0, 0, 1},
      {"double-click", {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}, 0, 0, 2},
  };
  ShowAndActivate();
  const LPARAM inside = MAKELPARAM(10, 10);
  for (const Gesture& g : gestures) {
    SCOPED_TRACE(g.what);
    BYTE keys[256] = {};
    // The high bit marks a key as down. Key messages do not carry the modifiers, so they are set
    // in the thread's keyboard state before sending.
    if (g.modifier) keys[g.modifier] = 0x80;
    ::SetKeyboardState(keys);
    clicks_ = 0;
    for (UINT message : g.messages) {
      const bool key_message = message == WM_KEYDOWN || message == WM_KEYUP || message == WM_CHAR;
      // WM_CHAR carries a character, not a key code; any key but Enter is sent as the Escape
      // character here, so a new gesture with WM_CHAR needs its own case. A mouse release carries
      // 0, because the button is no longer down.
      const WPARAM w = message == WM_CHAR        ? (g.key == VK_RETURN ? L'\r' : L'\x1b')
                       : key_message             ? g.key
                       : message == WM_LBUTTONUP ? 0
                                                 : MK_LBUTTON;
      ::SendMessageW(button_, message, w, key_message ? 1 : inside);
    }
    EXPECT_EQ(clicks_, g.clicks);
  }
  BYTE released[256] = {};
  ::SetKeyboardState(released);
}

TEST_F(Win32Window, TheButtonTakesTheFocusWhenTheWindowIsActivated) {
  ShowAndActivate();
  EXPECT_EQ(::GetFocus(), button_);
  ::SetFocus(main_);
  // Focus given to the main window itself is passed on to the button.
  EXPECT_EQ(::GetFocus(), button_);
}

TEST_F(Win32Window, CloseBoxAndSystemMenuCloseEndTheLoopAndLeaveTheWindowToItsOwner) {
  // The second pass reuses the window and works only because the first close did not destroy it.
  for (UINT how : {0u, 1u}) {
    SCOPED_TRACE(how == 0 ? "WM_CLOSE" : "SC_CLOSE");
    if (how == 0)
      ::SendMessageW(main_, WM_CLOSE, 0, 0);
    else
      ::SendMessageW(main_, WM_SYSCOMMAND, SC_CLOSE, 0);
    MSG m{};
    // Removing the quit message keeps the second pass from finding the first one's.
    EXPECT_TRUE(::PeekMessageW(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(m.wParam, 0u);  // the exit code
    EXPECT_TRUE(::IsWindow(main_));
  }
}

TEST_F(Win32Window, ScrollBarsComeUpWhenTheClientAreaIsSmallerThanTheButtonsExtent) {
  ShowAndActivate();
  // Reads the style afresh at each call, since the bars come and go with the window's size.
  auto bars = [&] { return ::GetWindowLongW(main_, GWL_STYLE) & (WS_HSCROLL | WS_VSCROLL); };
  EXPECT_EQ(bars(), 0);
  ::SetWindowPos(main_, nullptr, 0, 0, 100, 90, SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_EQ(bars(), WS_HSCROLL | WS_VSCROLL);
  ::SendMessageW(main_, WM_HSCROLL, SB_LINEDOWN, 0);
  RECT r{};
  ::GetWindowRect(button_, &r);
  ::MapWindowPoints(nullptr, main_, reinterpret_cast<POINT*>(&r), 2);
  EXPECT_LT(r.left, kButton.Left);  // the button scrolled with the content
  ::SetWindowPos(main_, nullptr, 0, 0, 696, 480, SWP_NOMOVE | SWP_NOZORDER);
  // Back at the designed size everything fits, so the bars must go and the scroll offset with
  // them.
  EXPECT_EQ(bars(), 0);
  ::GetWindowRect(button_, &r);
  ::MapWindowPoints(nullptr, main_, reinterpret_cast<POINT*>(&r), 2);
  EXPECT_EQ(r.left, kButton.Left);  // and came back when the bars went
}

TEST_F(Win32Window, TheSurfaceDrawsExactPixelsAndNeverCoversTheButton) {
  ShowAndActivate();
  Surface& surface = window_->ClientSurface();
  RECT client{};
  ::GetClientRect(main_, &client);
  EXPECT_EQ(surface.ClientRect(), (TRect{0, 0, client.right, client.bottom}));
  EXPECT_GT(surface.DisplayBitsPerPixel(), 8);
  // A system colour is looked up, while a plain RGB value passes through unchanged.
  EXPECT_EQ(surface.ResolveColor(clBtnFace), ::GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(surface.ResolveColor(RGB(23, 230, 230)), RGB(23, 230, 230));

  constexpr Pixel32 kFill = 0x17E6E6;
  surface.Acquire();
  surface.Fill(surface.ClientRect(), kFill);
  const TRect area{200, 100, 264, 140};
  PixelBlock block = surface.BeginBlock(area);
  // Red grows with x up to 63 * 4 = 252 and green with y up to 39 * 6 = 234. Neither overflows its
  // byte and no two pixels are alike, so a shifted, flipped or channel-swapped block shows. Rows
  // are stride pixels apart, which need not equal the width.
  for (int y = 0; y < area.Height(); ++y)
    for (int x = 0; x < area.Width(); ++x)
      block.pixels[y * block.stride + x] =
          static_cast<Pixel32>((x * 4) << 16 | (y * 6) << 8 | 0x5A);
  surface.Present(block);
  surface.Release();

  EXPECT_EQ(ScreenPixel(0, 0), kFill);
  EXPECT_EQ(ScreenPixel(client.right - 1, client.bottom - 1), kFill);
  // Samples 6 rows by 13 columns, starting at the block's corner. The assertion stops at the first
  // wrong pixel instead of reporting up to 78.
  for (int y = 0; y < area.Height(); y += 7)
    for (int x = 0; x < area.Width(); x += 5)
      ASSERT_EQ(ScreenPixel(area.Left + x, area.Top + y),
                static_cast<Pixel32>((x * 4) << 16 | (y * 6) << 8 | 0x5A))
          << x << "," << y;
  // The fill covered the whole client area, so another colour here means the button was left out.
  EXPECT_NE(ScreenPixel(kButton.Left + 40, kButton.Top + 2), kFill);  // the button's own face
}

TEST_F(Win32Window, AStretchedPictureShowsWhatTheOffscreenWindowShows) {
  ShowAndActivate();
  RECT client{};
  ::GetClientRect(main_, &client);
  // Same size and same excluded button area as the window, so both surfaces clip alike.
  offscreen::OffscreenWindow offscreen(client.right, client.bottom);
  offscreen.AddChild(kButton);
  TBitmap picture;
  picture.LoadFromMemory(MakeBmp24(3, 2,
                                   {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(1, 2, 3),
                                    RGB(250, 251, 252), RGB(9, 99, 199)}));
  // Each frame is 500 by 300. The second runs off the left and bottom edges and the third off the
  // right, which tests clipping while scaling; the third also overlaps the first from x = 400 to
  // 500, so the drawing order counts.
  const TRect frames[] = {{0, 0, 500, 300}, {-7, 390, 493, 690}, {400, 13, 900, 313}};
  for (Surface* surface :
       {static_cast<Surface*>(&window_->ClientSurface()), static_cast<Surface*>(&offscreen)}) {
    TCanvas canvas(*surface);
    canvas.Brush.Color = RGB(23, 230, 230);
    // Larger than the client area, so no earlier pixel is left to compare.
    canvas.Rectangle(0, 0, 1024, 768);
    for (const TRect& frame : frames) canvas.StretchDraw(frame, picture);
    canvas.ReleaseHandle();
  }
  int differing = 0;
  for (int y = 0; y < client.bottom; y += 3)
    for (int x = 0; x < client.right; x += 3)
      if (!kButton.Contains(x, y) && ScreenPixel(x, y) != offscreen.At(x, y)) ++differing;
  EXPECT_EQ(differing, 0);
}

TEST(Win32Surface, NoDrawingContextForAWindowThatIsGoneIsTheWindowContextError) {
  // A handle that was once valid, rather than an invented number.
  HWND gone = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                ::GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(gone, nullptr);
  ::DestroyWindow(gone);
  // Constructing the surface on a dead window must not fail; the error belongs to Acquire.
  win32::WindowSurface surface(gone);
  try {
    surface.Acquire();
    ADD_FAILURE() << "acquired";
  } catch (const EWindowContextError& e) {
    EXPECT_EQ(e.Message(),
              "Erreur \u00e0 la cr\u00e9ation du contexte p\u00e9riph\u00e9rique fen\u00eatre");
  }
  // A failed Acquire must leave the surface unacquired.
  EXPECT_FALSE(surface.Acquired());
}

}  // namespace
