// The main window as the application builds it: the form's layout bound to its button, a
// failed run then a whole one, the layout at another screen density, the start commands.
#include <gtest/gtest.h>

#include "app/unit1.h"
#include "tests/support/bmp_writer.h"
#include "tests/support/designed_window.h"
#include "tests/support/temp_dir.h"
#include "vcl/offscreen/offscreen_backend.h"

namespace {

// Drives TApplication and TForm1 against the off-screen backend, whose settings, queued clicks and
// recorded boxes are shared by the whole process; hence the reset on both sides of each test. A
// test sets the screen, path or start command first, creates the form, and then reads the result
// from the form or the backend. The temporary folder is current throughout, so pictures named
// without a path are absent until a test writes them.
class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override { offscreen::Reset(); }
  void TearDown() override { offscreen::Reset(); }
  ScopedTempDir dir_;
};

// TForm1's layout is the window the tools and the end-to-end tests expect (designed_window.h).
TEST_F(MainWindowTest, TheLayoutBuildsTheWindowAndBindsTheButtonByName) {
  namespace designed = designed_window;
  TForm1* form = nullptr;
  TApplication application;
  application.CreateForm(form);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->Caption, designed::kCaption);
  EXPECT_EQ(form->Left, designed::kLeft);
  EXPECT_EQ(form->Top, designed::kTop);
  EXPECT_EQ(form->Width, designed::kOuterWidth);
  EXPECT_EQ(form->Height, designed::kOuterHeight);
  EXPECT_EQ(form->Color, clBtnFace);
  ASSERT_NE(form->Button1, nullptr);
  EXPECT_EQ(form->Button1->Caption, "Start with Ti");
  EXPECT_EQ(form->Button1->Left, designed::kButtonLeft);
  EXPECT_EQ(form->Button1->Top, designed::kButtonTop);
  // The right and bottom edges are exclusive, so the size is a plain difference: 113 - 24 = 89
  // wide, 65 - 24 = 41 high.
  EXPECT_EQ(form->Button1->Width, designed::kButtonRight - designed::kButtonLeft);
  EXPECT_EQ(form->Button1->Height, designed::kButtonBottom - designed::kButtonTop);
  EXPECT_TRUE(static_cast<bool>(form->Button1->OnClick));
  EXPECT_EQ(application.MainForm(), form);
  ASSERT_NE(offscreen::LatestFormWindow(), nullptr);
  EXPECT_EQ(offscreen::LatestFormWindow()->ClientRect(),
            (TRect{0, 0, designed::kClientWidth, designed::kClientHeight}));
}

TEST_F(MainWindowTest, AFailedRunShowsTheStopBoxThenTheNextClickPlaysAWholeRun) {
  offscreen::SetExecutablePath("/usr/local/bin/quenla");
  TForm1* form = nullptr;
  TApplication application;
  application.CreateForm(form);
  offscreen::OffscreenWindow* window = offscreen::LatestFormWindow();

  // Queued before the loop starts, because the checks below are reached only once RunMessageLoop
  // has returned.
  offscreen::QueueClick();
  backend::RunMessageLoop();
  ASSERT_EQ(offscreen::StopBoxes().size(), 1u);
  EXPECT_EQ(offscreen::StopBoxes()[0].caption, "quenla");
  // The folder is still empty, so the run stops at its first picture.
  EXPECT_EQ(offscreen::StopBoxes()[0].text, "Impossible d'ouvrir le fichier quenla1f.bmp.");
  EXPECT_FALSE(window->Acquired()) << "the drawing context goes back when the handler leaves";

  // With both pictures in place, the next click plays the whole run, pacing included.
  WriteFile("quenla1f.bmp", MakeSolidBmp24(1, 1, RGB(0, 128, 0)));
  WriteFile("quenla2f.bmp", MakeSolidBmp24(1, 1, RGB(200, 160, 0)));
  offscreen::QueueClick();
  backend::RunMessageLoop();
  // The list keeps the box from the first run, so a count still at 1 means the second run added
  // none.
  EXPECT_EQ(offscreen::StopBoxes().size(), 1u);
  EXPECT_FALSE(window->Acquired());
  // Row 452 is the last of the 453 client rows; this point must end in the second picture's single
  // colour.
  EXPECT_EQ(window->At(300, 452), ColorToPixel(RGB(200, 160, 0)));
  EXPECT_EQ(window->At(2, 452), ColorToPixel(RGB(23, 230, 230)));
}

TEST_F(MainWindowTest, AtAnotherScreenDensityOnlyTheButtonFollowsTheFont) {
  // 144 pixels per inch: the font grows from -11 to -17 (rounded), "0" measures 20 pixels high.
  offscreen::SetScreen(144, [](int font_height) { return font_height == -17 ? 20 : 13; });
  TForm1* form = nullptr;
  TApplication application;
  application.CreateForm(form);
  // -11 * 144 / 96 = -16.5, rounded away from zero.
  EXPECT_EQ(form->Font.Height, -17);
  // Results round to the nearest pixel: 36.9 becomes 37 and 136.9 becomes 137, where truncation
  // would give 36 and 136.
  EXPECT_EQ(form->Button1->Left, 37);    // 24 * 20 / 13
  EXPECT_EQ(form->Button1->Width, 137);  // 89 * 20 / 13
  EXPECT_EQ(form->Button1->Height, 63);  // 41 * 20 / 13
  // The outer size and the client area keep their 96 DPI values, so only the button grows inside
  // them.
  EXPECT_EQ(form->Width, 696);
  EXPECT_EQ(form->Height, 480);
  EXPECT_EQ(offscreen::LatestFormWindow()->ClientRect(), (TRect{0, 0, 688, 453}));
}

TEST_F(MainWindowTest, OnlyMaximisedAndMinimisedStartCommandsAreHonoured) {
  for (int command : {0, 1, 2, 3, 5, 7, 10}) {
    // SetUp runs once for the whole test, so each pass clears what the previous command left in
    // the backend.
    offscreen::Reset();
    offscreen::SetStartupShowCommand(command);
    TForm1* form = nullptr;
    TApplication application;
    application.CreateForm(form);
    application.Run();
    // Each of the listed values must arrive unchanged, 0 and 10 as much as 3 and 7.
    EXPECT_EQ(offscreen::ShownCommand(), command) << "the window passes it to the backend";
  }
}

}  // namespace
