// What the forms take from the application object for the backend (the window class and the
// icon, on the form and on the stop box), and a layout that binds a method its form lacks.
#include "vcl/forms.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "vcl/offscreen/offscreen_backend.h"

namespace {

// A form of one button whose click the layout binds to "ButtonClick"; `Published` says whether
// the form publishes that method.
template <bool Published>
class OneButtonForm : public TForm {
 public:
  TButton* Button = nullptr;
  void ButtonClick(TObject*) {}

  static const FormLayout<OneButtonForm>& Layout() {
    static const std::array<ButtonLayout<OneButtonForm>, 1> buttons{{
        {.name = "Button",
         .field = &OneButtonForm::Button,
         .caption = "Go",
         .left = 8,
         .top = 8,
         .width = 75,
         .height = 25,
         .tab_order = 0,
         .is_default = false,
         .cancel = false,
         .on_click = "ButtonClick"},
    }};
    static const FormLayout<OneButtonForm> layout{.name = "OneButton",
                                                  .left = 0,
                                                  .top = 0,
                                                  .width = 200,
                                                  .height = 100,
                                                  .caption = "One button",
                                                  .color = clBtnFace,
                                                  .font = TFont{},
                                                  .pixels_per_inch = kDesignPixelsPerInch,
                                                  .text_height = kDesignTextHeight,
                                                  .auto_scroll = true,
                                                  .buttons = buttons};
    return layout;
  }
  static std::span<const PublishedMethod<OneButtonForm>> PublishedMethods() {
    static const std::array<PublishedMethod<OneButtonForm>, 1> methods{{
        {"ButtonClick", &OneButtonForm::ButtonClick},
    }};
    if constexpr (Published) return methods;
    return {};
  }
};

// The program's names on the global application object for one test, put back after it.
class ApplicationNamesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    offscreen::Reset();
    saved_instance_ = Application->InstanceName;
    saved_id_ = Application->ApplicationId;
    saved_icon_ = Application->Icon;
    Application->InstanceName = "leaf";
    Application->ApplicationId = "org.example.Leaf";
    Application->Icon = {backend::IconImage{1, {1, 2, 3, 4}},
                         backend::IconImage{2, std::vector<std::uint8_t>(16, 9)}};
  }
  void TearDown() override {
    Application->InstanceName = saved_instance_;
    Application->ApplicationId = saved_id_;
    Application->Icon = saved_icon_;
    offscreen::Reset();
  }

 private:
  std::string saved_instance_;
  std::string saved_id_;
  std::vector<backend::IconImage> saved_icon_;
};

TEST_F(ApplicationNamesTest, FormsAndStopBoxesCarryTheApplicationsWindowClassAndIcon) {
  TApplication application;
  OneButtonForm<true>* form = nullptr;
  application.CreateForm(form);
  ASSERT_NE(form, nullptr);
  const backend::FormParams& params = offscreen::LatestFormParams();
  EXPECT_EQ(params.window_class.instance_name, "leaf");
  EXPECT_EQ(params.window_class.application_id, "org.example.Leaf");
  ASSERT_EQ(params.icon.size(), 2u);
  for (std::size_t k = 0; k < params.icon.size(); ++k) {
    EXPECT_EQ(params.icon[k].size, Application->Icon[k].size) << k;
    EXPECT_EQ(params.icon[k].rgba, Application->Icon[k].rgba) << k;
  }

  // Each application's stop box carries its own class: none for one that was given none.
  Application->ShowException(std::runtime_error("stop"));
  application.ShowException(std::runtime_error("stop"));
  ASSERT_EQ(offscreen::StopBoxes().size(), 2u);
  EXPECT_EQ(offscreen::StopBoxes()[0].window_class.instance_name, "leaf");
  EXPECT_EQ(offscreen::StopBoxes()[0].window_class.application_id, "org.example.Leaf");
  EXPECT_EQ(offscreen::StopBoxes()[1].window_class.instance_name, "");
  EXPECT_EQ(offscreen::StopBoxes()[1].window_class.application_id, "");
}

TEST(FormBinding, AMethodTheFormDoesNotPublishIsNamedInTheFailure) {
  offscreen::Reset();
  TApplication application;
  OneButtonForm<false>* form = nullptr;
  try {
    application.CreateForm(form);
    ADD_FAILURE() << "a button bound to a method the form does not publish was built";
  } catch (const Exception& error) {
    EXPECT_EQ(error.Message(), "M\u00e9thode ButtonClick introuvable");
  }
  EXPECT_EQ(form, nullptr);
  EXPECT_EQ(application.MainForm(), nullptr);
  offscreen::Reset();
}

}  // namespace
