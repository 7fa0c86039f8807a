// Test entry point shared by every layer's test executable: fixes the random seed so a
// failing run can be repeated, keeps the host hooks empty unless a test fills them, and points
// the user's data, settings and cache folders (and those of every program a test starts) at a
// temporary folder, so that no test reads or writes the real user's files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "geometry/uUtils.h"

namespace {

// A run split into shards (ctest runs the long executables so) picks its tests before the
// environment is set up; the programs a test starts then (the test program itself with one test's
// filter, the window) must run whole, not as a shard of this run.
class TWholeChildren : public ::testing::Environment {
 public:
  void SetUp() override {
    ::unsetenv("GTEST_TOTAL_SHARDS");
    ::unsetenv("GTEST_SHARD_INDEX");
  }
};

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new TWholeChildren);
  TUtils::SetRandomSeed(12345);
  // A test program started by another keeps the folders the first one chose.
  std::string Home;
  if (!std::getenv("QUORVEX_TEST_HOME")) {
    const char* Tmp = std::getenv("TMPDIR");
    std::string Template = std::string(Tmp && Tmp[0] ? Tmp : "/tmp") + "/quorvex-test-home-XXXXXX";
    if (::mkdtemp(Template.data())) {
      Home = Template;
      ::setenv("QUORVEX_TEST_HOME", Home.c_str(), 1);
      for (const char* Name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"}) ::setenv(Name, Home.c_str(), 1);
    }
  }
  const int Result = RUN_ALL_TESTS();
  std::error_code Ec;
  if (!Home.empty()) std::filesystem::remove_all(Home, Ec);
  return Result;
}
