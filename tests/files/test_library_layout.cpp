// Where the program writes for each layout: beside a built tree or a folder installation, in the
// user's folders for an installed copy whose library lies in .../share/quorvex, even when that
// folder could be written (by root, or in an unpacked package).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "files/uLibrary.h"
#include "test_library_support.h"
#include "test_stream_support.h"

namespace fs = std::filesystem;

namespace {

// Sets an environment variable (or removes it for nullopt) for the life of the object.
class TEnvVar {
 public:
  TEnvVar(const char* Name, const std::optional<std::string>& Value) : FName(Name) {
    if (const char* Old = std::getenv(Name)) FOld = Old;
    if (Value)
      setenv(Name, Value->c_str(), 1);
    else
      unsetenv(Name);
  }
  ~TEnvVar() {
    if (FOld)
      setenv(FName, FOld->c_str(), 1);
    else
      unsetenv(FName);
  }
  TEnvVar(const TEnvVar&) = delete;
  TEnvVar& operator=(const TEnvVar&) = delete;

 private:
  const char* FName;
  std::optional<std::string> FOld;
};

class LibraryLayoutTest : public LibraryTest {
 protected:
  TTempDir Dir;
};

TEST_F(LibraryLayoutTest, WritesBesideAWritableProgramFolderUnlessItIsAnInstalledOne) {
  const TEnvVar Config("XDG_CONFIG_HOME", Dir.Path() + "config");
  const TEnvVar Cache("XDG_CACHE_HOME", Dir.Path() + "cache");
  struct TCase {
    std::string Folder;  // relative to Dir, created writable
    std::string Writable;
    std::string CacheFile;
  };
  const std::vector<TCase> Cases = {
      {"build/bin/", "build/bin/", "build/bin/Puzzles.cache"},
      {"opt/quorvex/", "opt/quorvex/", "opt/quorvex/Puzzles.cache"},
      {"share/other/", "share/other/", "share/other/Puzzles.cache"},
      {"usr/share/quorvex/", "config/quorvex/", "cache/quorvex/Puzzles.cache"},
      {"usr/local/share/quorvex/", "config/quorvex/", "cache/quorvex/Puzzles.cache"},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Folder);
    fs::create_directories(Dir.Path() + Case.Folder);
    EXPECT_EQ(TLibrary::WritableDir(Dir.Path() + Case.Folder), Dir.Path() + Case.Writable);
    EXPECT_EQ(TLibrary::CacheFileName(Dir.Path() + Case.Folder), Dir.Path() + Case.CacheFile);
    EXPECT_TRUE(fs::is_directory(fs::path(Dir.Path() + Case.CacheFile).parent_path()));
  }
}

TEST_F(LibraryLayoutTest, InstalledCopyFallsBackToTheHomeFolders) {
  const TEnvVar Home("HOME", Dir.Path() + "home");
  const TEnvVar Config("XDG_CONFIG_HOME", std::nullopt);
  // A relative value is ignored, as the base directory rules ask.
  const TEnvVar Cache("XDG_CACHE_HOME", std::string("relative/cache"));
  const std::string Installed = Dir.Path() + "usr/share/quorvex/";
  EXPECT_EQ(TLibrary::WritableDir(Installed), Dir.Path() + "home/.config/quorvex/");
  EXPECT_EQ(TLibrary::CacheFileName(Installed), Dir.Path() + "home/.cache/quorvex/Puzzles.cache");
  EXPECT_TRUE(fs::is_directory(Dir.Path() + "home/.config/quorvex"));
  EXPECT_TRUE(fs::is_directory(Dir.Path() + "home/.cache/quorvex"));
}

TEST_F(LibraryLayoutTest, LoadingAnInstalledLibraryLeavesItsFolderUntouched) {
  const TEnvVar Config("XDG_CONFIG_HOME", Dir.Path() + "config");
  const TEnvVar Cache("XDG_CACHE_HOME", Dir.Path() + "cache");
  const std::string Installed = "usr/share/quorvex/";
  Dir.Write(Installed + "Puzzles/Cubes/a.xml", DefinitionText("Alpha", "Cubes"));
  TLibrary::SetProgramDir(Dir.Path() + Installed);
  GlobalLibrary->Load();
  ASSERT_EQ(GlobalLibrary->Count(), 1);
  EXPECT_EQ(GlobalLibrary->Get(0)->FileName, "Puzzles/Cubes/a.xml");
  EXPECT_TRUE(fs::is_regular_file(Dir.Path() + "cache/quorvex/Puzzles.cache"));
  std::vector<std::string> InFolder;
  for (const auto& Entry : fs::recursive_directory_iterator(Dir.Path() + Installed))
    if (Entry.is_regular_file()) InFolder.push_back(fs::relative(Entry.path(), Dir.Path() + Installed).string());
  EXPECT_EQ(InFolder, (std::vector<std::string>{"Puzzles/Cubes/a.xml"}));
}

}  // namespace
