// Quenla: a leaf in the wind, played on one click.
#include "app/unit1.h"

int main() {
  backend::InitializeRuntime();
  Application->Initialize();
  try {
    Application->CreateForm(Form1);
  } catch (const std::exception& error) {
    Application->ShowException(error);
    return 0;
  }
  Application->Run();
  return 0;
}
