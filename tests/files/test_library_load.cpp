// Building the catalogue from a program folder: the scan, what enters the library, the cache
// reused for unchanged files and rewritten when anything changed, and where the cache goes.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <limits>
#include <filesystem>
#include <string>
#include <vector>

#include "files/uLibrary.h"
#include "test_library_support.h"
#include "test_stream_support.h"

namespace fs = std::filesystem;

namespace {

using TNames = std::vector<std::string>;

class LibraryLoadTest : public LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    TLibrary::SetProgramDir(Dir.Path());
  }

  TLibrary& Load(const std::vector<std::string>& Args = {}) {
    GlobalLibrary->Load(Args);
    return *GlobalLibrary;
  }
  void WriteDefinition(const std::string& Name, const std::string& PuzzleName, const std::string& Menu = "Cubes",
                       const std::string& Class = "TPuzzle") {
    Dir.Write(Name, DefinitionText(PuzzleName, Menu, Class));
  }
  // Replaces a file's text and gives it back its modification time.
  void RewriteKeepingTime(const std::string& Name, const std::string& Text) {
    const auto Time = fs::last_write_time(Dir.Path() + Name);
    Dir.Write(Name, Text);
    fs::last_write_time(Dir.Path() + Name, Time);
  }
  std::string CacheName() const { return Dir.Path() + "Puzzles.cache"; }
  // The file names the cache holds, in its order.
  TNames CachedFiles() const {
    TLibrary Cache;
    EXPECT_TRUE(Cache.LoadFromBinaryFile(CacheName()));
    TNames Files;
    for (int32_t i = 0; i < Cache.Count(); ++i) Files.push_back(Cache.Get(i)->FileName);
    return Files;
  }
  // Changes whenever the cache is written anew, since it is replaced by a rename.
  ino_t CacheInode() const {
    struct stat Info {};
    EXPECT_EQ(::stat(CacheName().c_str(), &Info), 0);
    return Info.st_ino;
  }

  TTempDir Dir;
};

TNames Files(const TLibrary& Library) {
  TNames Result;
  for (int32_t i = 0; i < Library.Count(); ++i) Result.push_back(Library.Get(i)->FileName);
  return Result;
}

TNames Names(const TLibrary& Library) {
  TNames Result;
  for (int32_t i = 0; i < Library.Count(); ++i) Result.push_back(Library.Get(i)->Name);
  return Result;
}

TEST_F(LibraryLoadTest, ScansPuzzlesThenNewRecursivelyInNameOrder) {
  for (const char* Name : {"Puzzles/b.xml", "Puzzles/a.xml", "Puzzles/Sub/c.xml", "Puzzles/Sub/Deeper/d.xml",
                           "Puzzles/.hidden/e.xml", "Puzzles/.f.xml", "Puzzles/zz/i.xml", "Puzzles/Upper.XML",
                           "new/h.xml", "Other/j.xml"})
    WriteDefinition(Name, Name);
  Dir.Write("Puzzles/g.txt", DefinitionText("g", "Cubes"));
  fs::create_directory_symlink(Dir.Path() + "Puzzles", Dir.Path() + "Puzzles/Sub/loop");

  const TLibrary& Library = Load();
  const TNames Expected = {"Puzzles/Upper.XML", "Puzzles/a.xml",    "Puzzles/b.xml", "Puzzles/Sub/c.xml",
                           "Puzzles/Sub/Deeper/d.xml", "Puzzles/zz/i.xml", "new/h.xml"};
  EXPECT_EQ(Files(Library), Expected);
  for (int32_t i = 0; i < Library.Count(); ++i) {
    const TLibraryItem& Item = *Library.Get(i);
    EXPECT_EQ(Item.Id, i);
    EXPECT_EQ(Item.Name, Item.FileName);
    EXPECT_EQ(Item.MenuString, "Cubes");
    EXPECT_EQ(Item.Inventor, "Ada Marek");
    EXPECT_EQ(Item.Added, "2020-01-01");
    EXPECT_EQ(Item.FileSize, static_cast<int32_t>(fs::file_size(Dir.Path() + Item.FileName)));
  }
  EXPECT_EQ(CachedFiles(), Expected);
  EXPECT_TRUE(Log.empty());
}

TEST_F(LibraryLoadTest, OnlyReadableHeadersWithAMenuEnter) {
  WriteDefinition("Puzzles/plain.xml", "Plain");
  WriteDefinition("Puzzles/nomenu.xml", "No menu", "");
  WriteDefinition("Puzzles/unknown.xml", "Unknown", "Odd", "TGone");
  WriteDefinition("Puzzles/magnet.xml", "Magnet", "Magnets", "ttestmagnet");
  Dir.Write("Puzzles/broken.xml", "<Puzzle Data_Version=\"2\"><Interface>");
  Dir.Write("Puzzles/version1.xml", "<Puzzle Data_Version=\"1\"><Interface><Menu>X</Menu></Interface></Puzzle>");

  const TLibrary& Library = Load();
  EXPECT_EQ(Names(Library), (TNames{"Magnet", "Plain", "Unknown"}));
  EXPECT_EQ(Library.Get(0)->ClassName(), "TTestMagnet");
  EXPECT_EQ(Library.Get(2)->ClassName(), "TPuzzle");
  ASSERT_EQ(Log.size(), 1u);
  EXPECT_EQ(Log[0].rfind("Error loading header from Puzzles/broken.xml: ", 0), 0u) << Log[0];
}

TEST_F(LibraryLoadTest, SecondStartReadsNoHeader) {
  WriteDefinition("Puzzles/a.xml", "Alpha");
  WriteDefinition("new/b.xml", "Beta");
  Load();
  const ino_t Written = CacheInode();
  // Same size and time, contents no longer a document: only the cache can name them.
  for (const char* Name : {"Puzzles/a.xml", "new/b.xml"})
    RewriteKeepingTime(Name, std::string(fs::file_size(Dir.Path() + Name), 'x'));

  const TLibrary& Library = Load();
  EXPECT_EQ(Names(Library), (TNames{"Alpha", "Beta"}));
  EXPECT_EQ(Library.Get(1)->Id, 1);
  EXPECT_TRUE(Log.empty());
  EXPECT_EQ(CacheInode(), Written) << "nothing changed: the cache is not written";
}

TEST_F(LibraryLoadTest, ChangedSizeReadsTheHeaderAgain) {
  WriteDefinition("Puzzles/a.xml", "Alpha");
  WriteDefinition("Puzzles/b.xml", "Beta");
  Load();
  RewriteKeepingTime("Puzzles/a.xml", DefinitionText("Alpha, second edition", "Cubes"));

  EXPECT_EQ(Names(Load()), (TNames{"Alpha, second edition", "Beta"}));
  TLibrary Cache;
  ASSERT_TRUE(Cache.LoadFromBinaryFile(CacheName()));
  ASSERT_EQ(Cache.Count(), 2);
  EXPECT_EQ(Cache.Get(0)->Name, "Alpha, second edition");
}

TEST_F(LibraryLoadTest, CheckFileAgeReadsATouchedFileOfTheSameSize) {
  WriteDefinition("Puzzles/a.xml", "Alpha");
  Load();
  const auto Time = fs::last_write_time(Dir.Path() + "Puzzles/a.xml");
  WriteDefinition("Puzzles/a.xml", "Omega");
  fs::last_write_time(Dir.Path() + "Puzzles/a.xml", Time + std::chrono::seconds(10));

  EXPECT_EQ(Names(Load()), (TNames{"Alpha"}));
  EXPECT_EQ(Names(Load({"quorvex", "-CheckFileAge"})), (TNames{"Omega"}));
  EXPECT_EQ(Names(Load()), (TNames{"Omega"})) << "the cache was rewritten";
}

TEST_F(LibraryLoadTest, DeletedFileLeavesTheCache) {
  WriteDefinition("Puzzles/a.xml", "Alpha");
  WriteDefinition("Puzzles/b.xml", "Beta");
  Load();
  fs::remove(Dir.Path() + "Puzzles/b.xml");
  EXPECT_EQ(Names(Load()), (TNames{"Alpha"}));
  EXPECT_EQ(CachedFiles(), (TNames{"Puzzles/a.xml"}));
}

// The version of the cache this program writes; 24 was the last without tags.
constexpr int32_t kCacheVersion = 25;

// A cache entry for Puzzles/a.xml of the given size, named "Stale" so that a trusted entry shows,
// laid out as the cache of that version lays it out.
std::string CacheText(int32_t Version, int32_t Size, int32_t Count = 1, int32_t NameBytes = 10, TReal Age = 1) {
  TBytes B;
  B.Int(Version).Int(Count).Str("TPuzzle").Int(NameBytes).Append(std::string("S\0t\0a\0l\0e\0", 10)).Str("");
  B.Str("Cubes").Str("Puzzles/a.xml").Real(Age).Int(Size);
  B.Str("").Str("").Str("").Str("");
  if (Version >= 25) B.Str("stale");
  return B.str();
}

// An older program's cache, the last one without tags included, is rebuilt from the documents:
// trusted, it would give entries without their tags until each file changed.
TEST_F(LibraryLoadTest, CacheOfAnotherVersionIsReplacedQuietly) {
  Dir.Write("Puzzles/a.xml", DefinitionText("Alpha", "Cubes", "TPuzzle", "", "shape:cube difficulty:1"));
  const int32_t Size = static_cast<int32_t>(fs::file_size(Dir.Path() + "Puzzles/a.xml"));
  for (const int32_t Old : {23, 24}) {
    std::vector<std::string> Warnings;
    TUtils::SetWarningHandler([&Warnings](const std::string& Line) { Warnings.push_back(Line); });
    Dir.Write("Puzzles.cache", CacheText(Old, Size));
    const TLibrary& Library = Load();
    EXPECT_EQ(Names(Library), (TNames{"Alpha"})) << Old;
    EXPECT_EQ(Library.Get(0)->Tags, (TNames{"shape:cube", "difficulty:1"})) << Old;
    EXPECT_EQ(CachedFiles(), (TNames{"Puzzles/a.xml"})) << Old;
    EXPECT_TRUE(Warnings.empty()) << Old;
    EXPECT_FALSE(fs::exists(CacheName() + ".bad")) << Old;
  }
  // A valid cache of the same size is trusted without looking at the file.
  Dir.Write("Puzzles.cache", CacheText(kCacheVersion, Size));
  const TLibrary& Library = Load();
  EXPECT_EQ(Names(Library), (TNames{"Stale"}));
  EXPECT_EQ(Library.Get(0)->Tags, (TNames{"stale"}));
}

// Tags enter the entry from the document, go into the cache and come back from it unchanged when
// no header is read; a document whose tags change is read again like any other change.
TEST_F(LibraryLoadTest, TagsAreReadCachedAndReadAgainWhenChanged) {
  Dir.Write("Puzzles/a.xml", DefinitionText("Alpha", "Cubes", "TPuzzle", "", "shape:cube  mechanism:face-turning\n free"));
  Dir.Write("Puzzles/b.xml", DefinitionText("Beta", "Cubes"));
  const TNames Expected = {"shape:cube", "mechanism:face-turning", "free"};
  EXPECT_EQ(Load().Get(0)->Tags, Expected);
  EXPECT_TRUE(Load().Get(1)->Tags.empty());
  const ino_t Written = CacheInode();
  for (const char* Name : {"Puzzles/a.xml", "Puzzles/b.xml"})
    RewriteKeepingTime(Name, std::string(fs::file_size(Dir.Path() + Name), 'x'));
  EXPECT_EQ(Load().Get(0)->Tags, Expected) << "from the cache";
  EXPECT_EQ(CacheInode(), Written);

  Dir.Write("Puzzles/a.xml", DefinitionText("Alpha", "Cubes", "TPuzzle", "", "shape:cube difficulty:3"));
  EXPECT_EQ(Load().Get(0)->Tags, (TNames{"shape:cube", "difficulty:3"}));
  TLibrary Cache;
  ASSERT_TRUE(Cache.LoadFromBinaryFile(CacheName()));
  EXPECT_EQ(Cache.Get(0)->Tags, (TNames{"shape:cube", "difficulty:3"}));
}

// Every damaged cache is kept beside for the user, named in one warning, and counts as none:
// every header is read again and a cache that reads back replaces it.
TEST_F(LibraryLoadTest, DamagedCacheIsKeptAsideAndEveryHeaderReadAgain) {
  WriteDefinition("Puzzles/a.xml", "Alpha");
  const int32_t Size = static_cast<int32_t>(fs::file_size(Dir.Path() + "Puzzles/a.xml"));
  const std::string Good = CacheText(kCacheVersion, Size);
  std::string Flipped = Good;
  Flipped[8] = '\x7F';  // the class name's byte count
  const struct {
    const char* What;
    std::string Bytes;
  } Cases[] = {
      {"truncated in an entry", Good.substr(0, Good.size() - 5)},
      {"only half a version", Good.substr(0, 2)},
      {"junk bytes", std::string("\x93\xAF\x01\xFE junk that no writer made \x00\xFF", 33)},
      {"a version no release wrote", CacheText(0x5A5A5A5A, Size)},
      {"two billion entries", CacheText(kCacheVersion, Size, 2000000000)},
      {"a string longer than the file", CacheText(kCacheVersion, Size, 1, 0x7FFFFFF0)},
      {"a flipped count byte", Flipped},
      {"a negative file size", CacheText(kCacheVersion, -5)},
      {"a file age that is no number", CacheText(kCacheVersion, Size, 1, 10, std::numeric_limits<TReal>::quiet_NaN())},
      {"junk after the last entry", Good + "tail"},
  };
  for (const auto& C : Cases) {
    std::vector<std::string> Warnings;
    TUtils::SetWarningHandler([&Warnings](const std::string& Line) { Warnings.push_back(Line); });
    fs::remove(CacheName() + ".bad");
    Dir.Write("Puzzles.cache", C.Bytes);

    EXPECT_EQ(Names(Load()), (TNames{"Alpha"})) << C.What;
    EXPECT_EQ(Dir.Read("Puzzles.cache.bad"), C.Bytes) << C.What;
    ASSERT_EQ(Warnings.size(), 1u) << C.What;
    EXPECT_EQ(Warnings[0], CacheName() + ": damaged (Read from stream error), kept as " + CacheName() +
                               ".bad; every puzzle header is read again")
        << C.What;
    EXPECT_EQ(Warnings[0].find('\n'), std::string::npos) << C.What;
    EXPECT_EQ(CachedFiles(), (TNames{"Puzzles/a.xml"})) << C.What;
  }
}

// With no document at all there is nothing to write, yet the damaged cache is replaced, so that
// the next start does not warn again.
TEST_F(LibraryLoadTest, DamagedCacheOfAnEmptyLibraryIsReplacedToo) {
  int Warnings = 0;
  TUtils::SetWarningHandler([&Warnings](const std::string&) { ++Warnings; });
  Dir.Write("Puzzles.cache", "junk");
  EXPECT_EQ(Load().Count(), 0);
  EXPECT_EQ(Load().Count(), 0);
  EXPECT_EQ(Warnings, 1);
  EXPECT_EQ(Dir.Read("Puzzles.cache.bad"), "junk");
  EXPECT_EQ(CachedFiles(), TNames{});
}

// A backslash is an ordinary character of a file name: the document enters the library under its
// name, the cache keeps that name (a second start reads no header) and the file opens by it.
TEST_F(LibraryLoadTest, ABackslashIsPartOfAFileName) {
  WriteDefinition("Puzzles/back\\slash.xml", "Backslash");
  EXPECT_EQ(Files(Load()), (TNames{"Puzzles/back\\slash.xml"}));
  const ino_t Written = CacheInode();
  EXPECT_EQ(Names(Load()), (TNames{"Backslash"}));
  EXPECT_EQ(CacheInode(), Written) << "the cached entry matches the file";
  TPuzzle Puzzle;
  ASSERT_TRUE(TLibrary::PuzzleLoadFromFile(Puzzle, "Puzzles/back\\slash.xml"));
  EXPECT_EQ(Puzzle.Header.Name, "Backslash");
  EXPECT_EQ(Puzzle.Header.FileName, Dir.Path() + "Puzzles/back\\slash.xml");
}

TEST_F(LibraryLoadTest, CacheGoesToTheCacheFolderWhenTheProgramFolderIsNotWritable) {
  const char* Old = std::getenv("XDG_CACHE_HOME");
  const std::string Saved = Old ? Old : "";
  setenv("XDG_CACHE_HOME", (Dir.Path() + "cache").c_str(), 1);
  EXPECT_EQ(TLibrary::CacheFileName(Dir.Path()), Dir.Path() + "Puzzles.cache");
  EXPECT_EQ(TLibrary::CacheFileName("/nonexistent-quorvex-folder"), Dir.Path() + "cache/quorvex/Puzzles.cache");
  EXPECT_TRUE(fs::is_directory(Dir.Path() + "cache/quorvex"));
  if (Old)
    setenv("XDG_CACHE_HOME", Saved.c_str(), 1);
  else
    unsetenv("XDG_CACHE_HOME");
}

}  // namespace
