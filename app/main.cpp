// Quenla: a leaf in the wind, played on one click.
#include <cstdint>

#include "app/unit1.h"
#include "application_names.h"
#include "assets/leaf_drawing.h"

namespace {

// The icon as the class layer takes it: four bytes a pixel, R, G, B, A.
backend::IconImage IconImageOf(const leaf_art::Icon& icon) {
  backend::IconImage image{icon.size, {}};
  image.rgba.reserve(icon.pixels.size() * 4);
  for (const leaf_art::Rgba& p : icon.pixels)
    image.rgba.insert(image.rgba.end(),
                      {static_cast<std::uint8_t>(p.r), static_cast<std::uint8_t>(p.g),
                       static_cast<std::uint8_t>(p.b), static_cast<std::uint8_t>(p.a)});
  return image;
}

// What the desktop tells the program's windows by: their class and the rising leaf's icon.
void NameTheApplication(TApplication& application) {
  application.InstanceName = application_names::kInstanceName;
  application.ApplicationId = application_names::kApplicationId;
  for (int size : leaf_art::kWindowIconSizes)
    application.Icon.push_back(IconImageOf(leaf_art::DrawLeafIcon(size)));
}

}  // namespace

int main() {
  backend::InitializeRuntime();
  Application->Initialize();
  try {
    NameTheApplication(*Application);
    Application->CreateForm(Form1);
  } catch (const std::exception& error) {
    Application->ShowException(error);
    return 0;
  }
  Application->Run();
  return 0;
}
