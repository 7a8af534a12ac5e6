// The unit tests' entry point on Windows: the floating-point unit set up as the program sets it
// at start-up, so the tests check the arithmetic the program really runs.
#include <gtest/gtest.h>

#include "vcl/fpu.h"

int main(int argc, char** argv) {
  fpu::SetExtendedPrecision();
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
