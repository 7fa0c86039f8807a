// Test entry point shared by every layer's test executable: fixes the random seed so a
// failing run can be repeated, and keeps the host hooks empty unless a test fills them.
#include <gtest/gtest.h>

#include "geometry/uUtils.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  TUtils::SetRandomSeed(12345);
  return RUN_ALL_TESTS();
}
