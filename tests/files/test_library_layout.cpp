// Where the program writes for each layout: the user's data, settings and cache folders, except
// for a one-folder copy that already keeps its files beside it; never into an installed library
// in .../share/quorvex, even when that folder could be written (by root, or in an unpacked
// package). What an earlier version kept with the settings is moved to its own folder.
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

TEST_F(LibraryLayoutTest, UserFilesGoToTheUserFoldersUnlessAOneFolderCopyAlreadyHoldsThem) {
  const TEnvVar Data("XDG_DATA_HOME", Dir.Path() + "data");
  const TEnvVar Config("XDG_CONFIG_HOME", Dir.Path() + "config");
  const TEnvVar Cache("XDG_CACHE_HOME", Dir.Path() + "cache");
  struct TCase {
    std::string Folder;  // relative to Dir, created writable
    std::string Holds;   // a file of the program's already there ("" for none)
    std::string Data, Config, CacheFile;
  };
  const std::vector<TCase> Cases = {
      // A fresh build tree or folder: the user's folders; the cache stays with the library.
      {"build/bin/", "", "data/quorvex/", "config/quorvex/", "build/bin/Puzzles.cache"},
      // A one-folder copy that already keeps its files beside it goes on doing so.
      {"build/old/", "Quorvex.ini", "build/old/", "build/old/", "build/old/Puzzles.cache"},
      {"opt/quorvex/", "Saved.cub", "opt/quorvex/", "opt/quorvex/", "opt/quorvex/Puzzles.cache"},
      {"share/other/", "solves.db", "share/other/", "share/other/", "share/other/Puzzles.cache"},
      {"portable/", "Recovery.journal", "portable/", "portable/", "portable/Puzzles.cache"},
      // Only the cache does not make a one-folder copy: it is rebuilt anywhere.
      {"cached/", "Puzzles.cache", "data/quorvex/", "config/quorvex/", "cached/Puzzles.cache"},
      // An installed library is never written, whatever it holds.
      {"usr/share/quorvex/", "Quorvex.ini", "data/quorvex/", "config/quorvex/", "cache/quorvex/Puzzles.cache"},
      {"usr/local/share/quorvex/", "", "data/quorvex/", "config/quorvex/", "cache/quorvex/Puzzles.cache"},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Folder);
    fs::create_directories(Dir.Path() + Case.Folder);
    if (!Case.Holds.empty()) Dir.Write(Case.Folder + Case.Holds, "");
    EXPECT_EQ(TLibrary::WritableDir(Dir.Path() + Case.Folder), Dir.Path() + Case.Data);
    EXPECT_EQ(TLibrary::ConfigDir(Dir.Path() + Case.Folder), Dir.Path() + Case.Config);
    EXPECT_EQ(TLibrary::CacheFileName(Dir.Path() + Case.Folder), Dir.Path() + Case.CacheFile);
    EXPECT_TRUE(fs::is_directory(Dir.Path() + Case.Data));
    EXPECT_TRUE(fs::is_directory(fs::path(Dir.Path() + Case.CacheFile).parent_path()));
  }
}

TEST_F(LibraryLayoutTest, InstalledCopyFallsBackToTheHomeFolders) {
  const TEnvVar Home("HOME", Dir.Path() + "home");
  const TEnvVar Data("XDG_DATA_HOME", std::nullopt);
  const TEnvVar Config("XDG_CONFIG_HOME", std::nullopt);
  // A relative value is ignored, as the base directory rules ask.
  const TEnvVar Cache("XDG_CACHE_HOME", std::string("relative/cache"));
  const std::string Installed = Dir.Path() + "usr/share/quorvex/";
  EXPECT_EQ(TLibrary::WritableDir(Installed), Dir.Path() + "home/.local/share/quorvex/");
  EXPECT_EQ(TLibrary::ConfigDir(Installed), Dir.Path() + "home/.config/quorvex/");
  EXPECT_EQ(TLibrary::CacheFileName(Installed), Dir.Path() + "home/.cache/quorvex/Puzzles.cache");
  EXPECT_TRUE(fs::is_directory(Dir.Path() + "home/.local/share/quorvex"));
  EXPECT_TRUE(fs::is_directory(Dir.Path() + "home/.config/quorvex"));
  EXPECT_TRUE(fs::is_directory(Dir.Path() + "home/.cache/quorvex"));
}

TEST_F(LibraryLayoutTest, TheUserDataAnEarlierVersionKeptWithTheSettingsIsMovedOnceAndNeverOverwritten) {
  const TEnvVar Data("XDG_DATA_HOME", Dir.Path() + "data");
  const TEnvVar Config("XDG_CONFIG_HOME", Dir.Path() + "config");
  const TEnvVar Cache("XDG_CACHE_HOME", Dir.Path() + "cache");
  const std::string Installed = Dir.Path() + "usr/share/quorvex/";
  fs::create_directories(Installed + "Puzzles");
  // The old layout: everything in the settings folder.
  const std::vector<std::string> UserData = {"Saved.cub", "Saved-2.cub", "Recovery.journal", "Recovery-3.cub",
                                             "Recovered.cub", "solves.db", "solves.db-wal", "solves-pending.csv",
                                             "Saved.cub.bad", "Recovery.journal.bad"};
  for (const std::string& Name : UserData) Dir.Write("config/quorvex/" + Name, "old " + Name);
  Dir.Write("config/quorvex/Quorvex.ini", "[General]\n");
  Dir.Write("config/quorvex/Puzzles.cache", "old cache");
  Dir.Write("config/quorvex/Instance1.lock", "1\n");
  // A newer state already in the new place is never replaced.
  Dir.Write("data/quorvex/Saved-2.cub", "new");

  const std::vector<std::string> Moved = TLibrary::MoveOldUserFiles(Installed);
  EXPECT_EQ(Moved.size(), UserData.size() - 1 + 1);  // all but Saved-2.cub, and the cache
  for (const std::string& Name : UserData) {
    SCOPED_TRACE(Name);
    if (Name == "Saved-2.cub") continue;
    EXPECT_EQ(Dir.Read("data/quorvex/" + Name), "old " + Name);
    EXPECT_FALSE(fs::exists(Dir.Path() + "config/quorvex/" + Name));
  }
  EXPECT_EQ(Dir.Read("data/quorvex/Saved-2.cub"), "new");
  EXPECT_EQ(Dir.Read("config/quorvex/Saved-2.cub"), "old Saved-2.cub");
  EXPECT_EQ(Dir.Read("cache/quorvex/Puzzles.cache"), "old cache");
  // Settings stay settings; a lock belongs to the folder it locks.
  EXPECT_TRUE(fs::exists(Dir.Path() + "config/quorvex/Quorvex.ini"));
  EXPECT_TRUE(fs::exists(Dir.Path() + "config/quorvex/Instance1.lock"));
  EXPECT_FALSE(fs::exists(Dir.Path() + "data/quorvex/Quorvex.ini"));
  // Once moved, nothing more happens.
  EXPECT_TRUE(TLibrary::MoveOldUserFiles(Installed).empty());

  // The database goes with its side files or not at all.
  Dir.Write("config/quorvex/solves.db", "older");
  Dir.Write("config/quorvex/solves.db-wal", "older wal");
  fs::remove(Dir.Path() + "data/quorvex/solves.db");
  EXPECT_TRUE(TLibrary::MoveOldUserFiles(Installed).empty());
  EXPECT_EQ(Dir.Read("config/quorvex/solves.db"), "older");
  EXPECT_EQ(Dir.Read("data/quorvex/solves.db-wal"), "old solves.db-wal");
}

TEST_F(LibraryLayoutTest, AOneFolderCopyMovesNothing) {
  const TEnvVar Data("XDG_DATA_HOME", Dir.Path() + "data");
  const TEnvVar Config("XDG_CONFIG_HOME", Dir.Path() + "config");
  Dir.Write("copy/Saved.cub", "mine");
  Dir.Write("config/quorvex/Saved.cub", "another");
  EXPECT_TRUE(TLibrary::MoveOldUserFiles(Dir.Path() + "copy/").empty());
  EXPECT_EQ(Dir.Read("copy/Saved.cub"), "mine");
  EXPECT_EQ(Dir.Read("config/quorvex/Saved.cub"), "another");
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
