// Quenla: a leaf in the wind, played on one click.
#include "app/unit1.h"
#include "app/window_icon.h"
#include "application_names.h"

namespace {

// What the desktop tells the program's windows by: their class and the rising leaf's icon.
void NameTheApplication(TApplication& application) {
  application.InstanceName = application_names::kInstanceName;
  application.ApplicationId = application_names::kApplicationId;
  application.Icon = WindowIcon();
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
