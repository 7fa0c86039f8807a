// The library without a scan: the class registry, filtering, sorting, finding entries, the
// cache file, and loading and saving puzzle files by their extension.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "files/uLibrary.h"
#include "files/uTexture.h"
#include "support/PuzzleFixtures.h"
#include "test_library_support.h"
#include "test_stream_support.h"

namespace {

// The entries below fill these fields by position, so their order matters: a field moved or
// inserted here would silently shift the texts of each entry into other fields.
struct TItemValues {
  std::string Name, Aliases, ClassName, MenuString, FileName, Inventor, Programmer, Added, Link;
};

// Fills an entry and hands it to the library, which owns it from then on.
void AddItem(TLibrary& Library, const TItemValues& V) {
  auto Item = std::make_unique<TLibraryItem>();
  // An unknown class name gives TPuzzle instead of failing, so a misspelt ClassName in a test
  // entry shows only as a wrong class later. The item keeps the address, so the class object has
  // to outlive it.
  Item->PuzzleClass = &TLibrary::GetPuzzleClassByName(V.ClassName);
  Item->Name = V.Name;
  Item->Aliases = V.Aliases;
  Item->MenuString = V.MenuString;
  Item->FileName = V.FileName;
  Item->Inventor = V.Inventor;
  Item->Programmer = V.Programmer;
  Item->Added = V.Added;
  Item->Link = V.Link;
  // Count is read before the entry is added, so the first gets 44000.25 and 100, the second
  // 44001.25 and 101. Differing values let the cache test notice entries that were mixed up, and
  // the quarter is exact in binary, so they can be compared with plain equality.
  Item->FileAge = 44000.25 + Library.Count();
  Item->FileSize = 100 + Library.Count();
  Library.Add(std::move(Item));
}

// Reads through the filtered positions, so the result shows both which entries pass the filter and
// their order.
std::vector<std::string> FilteredNames(const TLibrary& Library) {
  std::vector<std::string> Names;
  for (int32_t i = 0; i < Library.FilteredCount(); ++i) Names.push_back(Library.GetFiltered(i)->Name);
  return Names;
}

// Takes the whole library in its present order, whatever filter is set.
std::vector<std::string> Names(const TLibrary& Library) {
  std::vector<std::string> Result;
  for (int32_t i = 0; i < Library.Count(); ++i) Result.push_back(Library.Get(i)->Name);
  return Result;
}

using Names_t = std::vector<std::string>;

TEST_F(LibraryTest, RegistryLooksUpClassesIgnoringCase) {
  ASSERT_TRUE(GlobalLibrary);
  // Registering again adds nothing.
  TLibrary::RegisterPuzzleClass(TLibrary::DefaultPuzzleClass());
  TLibrary::RegisterPuzzleClass(TestMagnetClass());
  std::vector<std::string> Registered;
  for (const auto& Item : GlobalLibrary->LibraryClasses()) Registered.push_back(Item->PuzzleClass->ClassName);
  // Neither repeated call may add a second entry or move a class: the order stays the one of the
  // first registration.
  EXPECT_EQ(Registered, (Names_t{"TPuzzle", "TTestMagnet", "TAardvark"}));

  struct TCase {
    std::string Name;
    std::string Expected;
  };
  // Only letter case is forgiven. An empty name, an unknown one and one with a trailing space fall
  // back to TPuzzle, so names are not trimmed before the lookup.
  const TCase Cases[] = {{"ttestmagnet", "TTestMagnet"}, {"TTESTMAGNET", "TTestMagnet"}, {"TPuzzle", "TPuzzle"},
                         {"", "TPuzzle"},                {"TUnknown", "TPuzzle"},        {"TTestMagnet ", "TPuzzle"}};
  for (const TCase& Case : Cases) {
    const TPuzzleClass& Class = TLibrary::GetPuzzleClassByName(Case.Name);
    EXPECT_EQ(Class.ClassName, Case.Expected) << "'" << Case.Name << "'";
    // The puzzle that the class creates has to report the same name as its registry entry, since
    // the two are stated separately.
    EXPECT_EQ(Class.Create()->ClassName(), Case.Expected) << "'" << Case.Name << "'";
  }
}

TEST_F(LibraryTest, WithoutRegistryEveryNameGivesTPuzzle) {
  // Clear drops the registered classes along with the entries, so even a name that was known
  // before now falls back.
  GlobalLibrary->Clear();
  EXPECT_TRUE(GlobalLibrary->LibraryClasses().empty());
  // Addresses are compared, not names: the fallback has to be the one default class object.
  EXPECT_EQ(&TLibrary::GetPuzzleClassByName("TTestMagnet"), &TLibrary::DefaultPuzzleClass());
  // The lookup is static and has to work with no global library at all.
  GlobalLibrary.reset();
  EXPECT_EQ(&TLibrary::GetPuzzleClassByName("TTestMagnet"), &TLibrary::DefaultPuzzleClass());
  // Registering a class without a global library creates one, which the next line checks before
  // the lookup relies on it.
  TLibrary::RegisterPuzzleClass(TestMagnetClass());
  ASSERT_TRUE(GlobalLibrary);
  EXPECT_EQ(&TLibrary::GetPuzzleClassByName("ttestmagnet"), &TestMagnetClass());
}

TEST_F(LibraryTest, FilterNeedsEveryWordInSomeField) {
  TLibrary Library;
  AddItem(Library, {"Cube", "Hexahedron", "TPuzzle", "Cubes\\3x3x3", "Puzzles/cube.xml", "Ada Marek", "Zed",
                    "2019-05-01", "http://cube.invalid"});
  AddItem(Library, {"Megaminx", "Dodecahedron", "TTestMagnet", "Dodecahedra\\Megaminx", "new/mega.xml", "Bo Lind",
                    "Zed", "2021-01-01", ""});
  AddItem(Library, {"Cuboid", "Megaboid", "TPuzzle", "Cuboids", "Puzzles/cuboid.xml", "", "Yu", "2020", ""});
  struct TCase {
    std::string Filter;
    Names_t Expected;
  };
  // The filter is split at spaces, and an entry passes when each word occurs in at least one of
  // its fields, ignoring case. With "cu meg", Cube has no "meg" and Megaminx no "cu", while Cuboid
  // has the first in its name and the second in its alias Megaboid. A blank filter has no words,
  // so all entries pass.
  const TCase Cases[] = {
      {"", {"Cube", "Megaminx", "Cuboid"}},
      {"cu", {"Cube", "Cuboid"}},
      {"CU", {"Cube", "Cuboid"}},
      {"cu meg", {"Cuboid"}},           // both words, in different fields of one entry
      {"   ", {"Cube", "Megaminx", "Cuboid"}},
      {"zed", {"Cube", "Megaminx"}},    // programmer
      {"ttestmagnet", {"Megaminx"}},    // class name
      {"new/", {"Megaminx"}},           // file name
      {"2019", {"Cube"}},               // added
      {"invalid", {"Cube"}},            // link
      {"HEXA  ada", {"Cube"}},          // aliases and inventor, two spaces between
      {"dodecahedra\\", {"Megaminx"}},  // menu
      {"cube megaminx", {}},
  };
  for (const TCase& Case : Cases) {
    // Each filter is applied to the whole library and not to the previous result: after "invalid"
    // has left only Cube, the later menu filter still finds Megaminx.
    Library.SetFilter(Case.Filter);
    // The text is kept as typed, with its case and spaces, although matching ignores both.
    EXPECT_EQ(Library.Filter(), Case.Filter);
    EXPECT_EQ(FilteredNames(Library), Case.Expected) << "'" << Case.Filter << "'";
  }
}

// Three entries whose keys mix upper and lower case, so that a comparison by character code would
// give another order in several modes. They are added as Beta, alpha, gamma, which is not the name
// order.
class LibrarySortTest : public LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    AddItem(Library, {"Beta", "c", "TPuzzle", "B", "Puzzles/z.xml", "a", "C", "2021", ""});
    AddItem(Library, {"alpha", "B", "TTestMagnet", "a", "Puzzles/y.xml", "C", "b", "2019", ""});
    AddItem(Library, {"gamma", "a", "TAardvark", "C", "new/x.xml", "b", "a", "2020", ""});
  }
  // Separate from GlobalLibrary, which serves here for looking up classes by name. Each test gets
  // a fresh fixture and so the entries in the order they were added.
  TLibrary Library;
};

TEST_F(LibrarySortTest, EachModeSortsByItsKeyIgnoringCase) {
  struct TCase {
    TSortType Mode;
    Names_t Expected;
  };
  // Case matters in the file mode, for example: by character code "Puzzles/" comes before "new/"
  // and gamma would be last, but ignoring case it comes first.
  const TCase Cases[] = {
      {SORT_BY_NAME, {"alpha", "Beta", "gamma"}},       {SORT_BY_ALIASES, {"gamma", "alpha", "Beta"}},
      {SORT_BY_CLASS, {"gamma", "Beta", "alpha"}},      {SORT_BY_MENU, {"alpha", "Beta", "gamma"}},
      {SORT_BY_FILE, {"gamma", "alpha", "Beta"}},       {SORT_BY_INVERTOR, {"Beta", "gamma", "alpha"}},
      {SORT_BY_PROGRAMMER, {"gamma", "alpha", "Beta"}}, {SORT_BY_ADDED, {"alpha", "gamma", "Beta"}},
  };
  // A library that was never sorted already reports the menu mode.
  EXPECT_EQ(Library.SortMode(), SORT_BY_MENU);
  // Set once before the loop, so Sort itself has to rebuild the filtered list in the new order.
  Library.SetFilter("puzzles/");  // leaves out gamma
  for (const TCase& Case : Cases) {
    Library.Sort(Case.Mode);
    EXPECT_EQ(Library.SortMode(), Case.Mode);
    EXPECT_EQ(Names(Library), Case.Expected) << "mode " << Case.Mode;
    Names_t Filtered = Case.Expected;
    // The filtered list must be the full order with gamma taken out, so the expected value is
    // derived from the same case.
    std::erase(Filtered, "gamma");
    EXPECT_EQ(FilteredNames(Library), Filtered) << "mode " << Case.Mode;
  }
}

TEST_F(LibrarySortTest, OtherModesOnlyFilterAgain) {
  Library.Sort(SORT_BY_NAME);
  Library.SetFilter("");
  // A value with no sort key. It is still stored as the mode, but the entries stay as the last
  // sort left them and do not go back to the order they were added in.
  const auto Unknown = static_cast<TSortType>(8);
  Library.Sort(Unknown);
  EXPECT_EQ(Library.SortMode(), Unknown);
  EXPECT_EQ(Names(Library), (Names_t{"alpha", "Beta", "gamma"}));
  EXPECT_EQ(FilteredNames(Library), (Names_t{"alpha", "Beta", "gamma"}));
}

TEST_F(LibrarySortTest, EntriesAreFoundByClassAndExactName) {
  // Gives alpha, Beta, gamma at 0, 1, 2. The filter then drops gamma, so it has position 2 in the
  // library but none in the filtered list.
  Library.Sort(SORT_BY_NAME);
  Library.SetFilter("puzzles/");
  TPuzzle Plain;
  Plain.Header.Name = "Beta";
  EXPECT_EQ(Library.FindPuzzle(Plain), 1);
  EXPECT_EQ(Library.FindPuzzleInFiltered(Plain), 1);
  // Finding compares the name exactly, unlike filtering and sorting, which ignore case.
  Plain.Header.Name = "beta";
  EXPECT_EQ(Library.FindPuzzle(Plain), -1);
  TTestMagnetPuzzle Magnet;
  Magnet.Header.Name = "alpha";
  EXPECT_EQ(Library.FindPuzzle(Magnet), 0);
  // The name alone is not enough: the entry called Beta is a TPuzzle, so a magnet puzzle of that
  // name is not found.
  Magnet.Header.Name = "Beta";
  EXPECT_EQ(Library.FindPuzzle(Magnet), -1);
  TAardvarkPuzzle Aardvark;
  Aardvark.Header.Name = "gamma";
  EXPECT_EQ(Library.FindPuzzle(Aardvark), 2);
  EXPECT_EQ(Library.FindPuzzleInFiltered(Aardvark), -1);

  // Ids are the positions the entries were added at, whatever the order now.
  EXPECT_EQ(Library.GetById(0)->Name, "Beta");
  EXPECT_EQ(Library.GetById(1)->Name, "alpha");
  // Ids and positions out of range, negative ones included, give null and do not raise.
  EXPECT_EQ(Library.GetById(3), nullptr);
  EXPECT_EQ(Library.Get(3), nullptr);
  EXPECT_EQ(Library.GetFiltered(-1), nullptr);
}

TEST_F(LibrarySortTest, CacheFileKeepsEveryFieldButTheId) {
  TTempDir Dir;
  // Makes the stored order differ from the order of adding: alpha has id 1 here but is written
  // first, so it comes back with id 0.
  Library.Sort(SORT_BY_NAME);
  ASSERT_TRUE(Library.SaveToBinaryFile(Dir.Path() + "Puzzles.cache"));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Dir.Path()), {}), 1) << "no temporary file is left";

  TLibrary Loaded;
  ASSERT_TRUE(Loaded.LoadFromBinaryFile(Dir.Path() + "Puzzles.cache"));
  ASSERT_EQ(Loaded.Count(), 3);
  for (int32_t i = 0; i < 3; ++i) {
    const TLibraryItem& A = *Library.Get(i);
    const TLibraryItem& B = *Loaded.Get(i);
    EXPECT_EQ(B.Id, i);
    // The file holds the class by name, and loading looks it up again, so both entries must point
    // to the same class object.
    EXPECT_EQ(B.PuzzleClass, A.PuzzleClass);
    for (auto Field : {&TLibraryItem::Name, &TLibraryItem::Aliases, &TLibraryItem::MenuString, &TLibraryItem::FileName,
                       &TLibraryItem::Inventor, &TLibraryItem::Programmer, &TLibraryItem::Added, &TLibraryItem::Link})
      EXPECT_EQ(B.*Field, A.*Field) << i;
    EXPECT_EQ(B.FileAge, A.FileAge);
    EXPECT_EQ(B.FileSize, A.FileSize);
  }
}

TEST_F(LibraryTest, CacheOfAnotherVersionOrMissingAddsNothing) {
  TTempDir Dir;
  // An entry as the cache of that version lays it out: 25 added the tags after the link.
  const auto Entry = [](int32_t Version, const std::string& Class, const std::string& FileName) {
    TBytes B;
    // The stream opens with the version and the number of entries, here 1; the fields of the entry
    // follow in a fixed order without labels, so a field more or less shifts all that is read
    // after it.
    B.Int(Version).Int(1).Str(Class).Str("Cube").Str("").Str("Cubes").Str(FileName).Real(1).Int(10);
    B.Str("").Str("").Str("").Str("");
    if (Version >= 25) B.Str("shape:cube  difficulty:2");
    return B.str();
  };
  TLibrary Library;
  // A missing file gives false, while an older version gives true and no entries. A true result
  // therefore does not mean that anything was loaded.
  EXPECT_FALSE(Library.LoadFromBinaryFile(Dir.Path() + "none.cache"));
  for (const int32_t Old : {23, 24}) {
    EXPECT_TRUE(Library.LoadFromBinaryFile(Dir.Write("old.cache", Entry(Old, "TPuzzle", "a.xml")))) << Old;
    EXPECT_EQ(Library.Count(), 0) << Old;
  }
  // An unknown class gives TPuzzle; names are kept as stored, since a backslash may be part of a
  // file's name (an entry stored with backslashes as separators only fails to match the scan,
  // which reads that file's header again).
  EXPECT_TRUE(Library.LoadFromBinaryFile(Dir.Write("new.cache", Entry(25, "TGone", "Puzzles/Sub/a\\b.xml"))));
  ASSERT_EQ(Library.Count(), 1);
  EXPECT_EQ(Library.Get(0)->ClassName(), "TPuzzle");
  EXPECT_EQ(Library.Get(0)->FileName, "Puzzles/Sub/a\\b.xml");
  // The tags are stored as one text and split at white space; the double space yields no empty
  // tag.
  EXPECT_EQ(Library.Get(0)->Tags, (std::vector<std::string>{"shape:cube", "difficulty:2"}));
  // The tags are stored last, so two bytes off the end cut into them. Such a file raises an error,
  // unlike one of an older version.
  const std::string Cut = Entry(25, "TPuzzle", "a.xml");
  EXPECT_EQ(ErrorOf([&] { Library.LoadFromBinaryFile(Dir.Write("cut.cache", Cut.substr(0, Cut.size() - 2))); }),
            "Read from stream error");
  // A cache of the last version without tags, read as if it had them, runs short.
  const std::string Untagged = Entry(24, "TPuzzle", "a.xml");
  EXPECT_EQ(ErrorOf([&] {
              // Dropping the first four bytes removes the old version number, and 25 is put in its
              // place. The reader then expects tags after the link and meets the end of the file.
              Library.LoadFromBinaryFile(Dir.Write("relabelled.cache", TBytes().Int(25).str() + Untagged.substr(4)));
            }),
            "Read from stream error");
}

TEST_F(LibraryTest, HeaderFromFileByExtension) {
  TTempDir Dir;
  auto Cube = MakeCube(2);
  Cube->Header.Name = "Saved cube";
  Cube->Header.MenuString = "Cubes";
  // The upper-case extension has to be recognised too, both here and when the header is read back.
  TLibrary::PuzzleSaveToStreamFile(*Cube, Dir.Path() + "cube.CUB");
  Dir.Write("magnet.xml", DefinitionText("Magnet cube", "Magnets", "TTestMagnet"));
  Dir.Write("notes.txt", "Nothing");

  TPuzzle Puzzle;
  EXPECT_TRUE(TLibrary::PuzzleLoadHeaderFromFile(Puzzle, Dir.Path() + "cube.CUB"));
  EXPECT_EQ(Puzzle.Header.Name, "Saved cube");
  EXPECT_EQ(Puzzle.Header.ClassString, "TPuzzle");
  // Only the header is taken from the file; no parts are built.
  EXPECT_TRUE(Puzzle.FParts.empty());
  EXPECT_TRUE(TLibrary::PuzzleLoadHeaderFromFile(Puzzle, Dir.Path() + "magnet.xml"));
  EXPECT_EQ(Puzzle.Header.Name, "Magnet cube");
  // The header names the class written in the file even though the object that reads it is a plain
  // TPuzzle.
  EXPECT_EQ(Puzzle.Header.ClassString, "TTestMagnet");
  EXPECT_EQ(Puzzle.Header.MenuString, "Magnets");
  // An extension that is not known gives false and leaves the header of the previous load in
  // place, as the next line shows.
  EXPECT_FALSE(TLibrary::PuzzleLoadHeaderFromFile(Puzzle, Dir.Path() + "notes.txt"));
  EXPECT_EQ(Puzzle.Header.Name, "Magnet cube");
  // A missing .cub file gives true and an empty header, so the result does not tell whether the
  // file exists. PuzzleLoadFromFile gives false for the same case.
  EXPECT_TRUE(TLibrary::PuzzleLoadHeaderFromFile(Puzzle, Dir.Path() + "missing.cub"));
  EXPECT_TRUE(Puzzle.Header == TPuzzleHeader());
}

TEST_F(LibraryTest, SavedStateFileLoadsWithItsTextures) {
  TTempDir Dir;
  // The texture names and "state.cub" below are relative and are looked for in this folder.
  TLibrary::SetProgramDir(Dir.Path());
  Dir.Write("Textures/logo.vec", "");
  auto Cube = MakeCube(2);
  Cube->Header.FileName = "Puzzles/cube2.xml";
  // The third name was stored by an older version, with a backslash as separator.
  for (const char* Name : {"Textures/logo.vec", "Textures/gone.vec", "Textures\\logo.vec"}) {
    auto Texture = std::make_unique<TTexture>();
    Texture->Name = Name;
    Texture->FileName = Name;
    Cube->FTextures.push_back(std::move(Texture));
  }
  // One turn makes the state differ from a freshly built cube and leaves one undo step, so the
  // checks after loading show that both were saved.
  ASSERT_TRUE(Cube->RotateLayer(1, 0, kPi / 2, false));
  TLibrary::PuzzleSaveToStreamFile(*Cube, Dir.Path() + "state.cub");
  EXPECT_EQ(Dir.Read("state.cub"), SavePuzzleBytes(*Cube));

  TPuzzle Loaded;
  ASSERT_TRUE(TLibrary::PuzzleLoadFromFile(Loaded, "state.cub"));  // relative to the program folder
  EXPECT_EQ(AllVertices(Loaded), AllVertices(*Cube));
  EXPECT_EQ(Loaded.UndoCount(), 1);
  // A texture whose file is gone keeps its place in the list, only without an image. The load
  // still succeeds and logs one line for it.
  ASSERT_EQ(Loaded.FTextures.size(), 3u);
  EXPECT_NE(Loaded.FTextures[0]->VectorImage, nullptr);
  EXPECT_EQ(Loaded.FTextures[1]->VectorImage, nullptr);
  EXPECT_NE(Loaded.FTextures[2]->VectorImage, nullptr);
  EXPECT_EQ(Log, (Names_t{"TLibrary.PuzzleLoadFromFile error: File Textures/gone.vec not found"}));
}

TEST_F(LibraryTest, LoadFromFileRefusesWhatItCannotRead) {
  TTempDir Dir;
  std::string Saved = SavePuzzleBytes(*MakeCube(2));
  Dir.Write("good.cub", Saved);
  // The version is stored first with its lowest byte leading, so this one byte turns the file into
  // one of version 23.
  Saved[0] = 23;
  Dir.Write("old.cub", Saved);
  // Replaces the four version bytes with 24, an accepted version, and keeps 100 bytes after it, so
  // reading starts and then hits the end. The explicit length 4 is needed because the literal
  // contains zero bytes, at the first of which the string would otherwise end.
  Dir.Write("cut.cub", Saved.substr(4, 100).insert(0, std::string("\x18\0\0\0", 4)));
  Dir.Write("cube.txt", "");
  TPuzzle Puzzle;
  EXPECT_TRUE(TLibrary::PuzzleLoadFromFile(Puzzle, Dir.Path() + "good.cub"));
  // A missing file, an older version and an unknown extension are refused with false; only damaged
  // contents raise an error.
  for (const char* Name : {"missing.cub", "old.cub", "cube.txt", "missing.xml"}) {
    TPuzzle Fresh;
    EXPECT_FALSE(TLibrary::PuzzleLoadFromFile(Fresh, Dir.Path() + Name)) << Name;
  }
  TPuzzle Damaged;
  EXPECT_EQ(ErrorOf([&] { TLibrary::PuzzleLoadFromFile(Damaged, Dir.Path() + "cut.cub"); }), "Read from stream error");
}

// A file that exists but cannot be read is an error with the system's reason, never taken for
// a missing file or a document of another version.
TEST_F(LibraryTest, UnreadableFilesRaiseWithTheReason) {
  TTempDir Dir;
  std::filesystem::create_directory(Dir.Path() + "folder.cub");
  std::filesystem::create_directory(Dir.Path() + "folder.xml");
  // Opening a pipe for reading normally waits until someone writes to it, so a loader that simply
  // opened the file would hang here and never report it.
  ASSERT_EQ(::mkfifo((Dir.Path() + "pipe.cub").c_str(), 0600), 0);
  const struct {
    const char* Name;
    const char* Reason;
  } Cases[] = {{"folder.cub", "Is a directory"}, {"folder.xml", "Is a directory"}, {"pipe.cub", "not a regular file"}};
  for (const auto& C : Cases) {
    const std::string File = Dir.Path() + C.Name;
    const std::string Want = File + ": cannot be read: " + C.Reason;
    TPuzzle Puzzle;
    EXPECT_EQ(ErrorOf([&] { TLibrary::PuzzleLoadFromFile(Puzzle, File); }), Want);
    // Reading only the header must give the same message, although for a file that is missing the
    // two calls differ.
    EXPECT_EQ(ErrorOf([&] { TLibrary::PuzzleLoadHeaderFromFile(Puzzle, File); }), Want);
  }
}

TEST_F(LibraryTest, AFileWithoutReadPermissionRaisesPermissionDenied) {
  TTempDir Dir;
  const std::string File = Dir.Write("locked.cub", SavePuzzleBytes(*MakeCube(2)));
  ASSERT_EQ(::chmod(File.c_str(), 0), 0);
  // Root may read a file whatever its mode, so the error could not occur. The check comes after
  // chmod because it asks about the mode just set.
  if (::access(File.c_str(), R_OK) == 0) GTEST_SKIP() << "this user reads files without read permission";
  TPuzzle Puzzle;
  EXPECT_EQ(ErrorOf([&] { TLibrary::PuzzleLoadFromFile(Puzzle, File); }), File + ": cannot be read: Permission denied");
}

// Names are looked for as written first, then with backslashes read as the separators older
// versions stored; in the program folder first, then as they are.
TEST_F(LibraryTest, ResolveFileNameTriesTheNameAsWrittenFirst) {
  TTempDir Dir;
  TLibrary::SetProgramDir(Dir.Path());
  Dir.Write("Puzzles/a.xml", "separated");
  // This is a single file in the program folder whose name contains a backslash, distinct from
  // a.xml inside Puzzles. With both present, the result shows which reading was tried first; b.xml
  // exists only in the folder, so it needs the second one.
  Dir.Write("Puzzles\\a.xml", "one name");
  Dir.Write("Puzzles/b.xml", "separated");
  const struct {
    std::string Name, Want;
  } Cases[] = {
      {"Puzzles\\a.xml", Dir.Path() + "Puzzles\\a.xml"},
      {"Puzzles/a.xml", Dir.Path() + "Puzzles/a.xml"},
      {"Puzzles\\b.xml", Dir.Path() + "Puzzles/b.xml"},
      {Dir.Path() + "Puzzles\\b.xml", Dir.Path() + "Puzzles/b.xml"},
      {Dir.Path() + "Puzzles\\a.xml", Dir.Path() + "Puzzles\\a.xml"},
      {"Puzzles\\missing.xml", "Puzzles\\missing.xml"},
      {"", ""},
  };
  // A name that matches no file, the empty one included, comes back unchanged, so a result is no
  // proof that the file exists.
  for (const auto& C : Cases) EXPECT_EQ(TLibrary::ResolveFileName(C.Name), C.Want) << C.Name;
}

TEST_F(LibraryTest, SavingFailsLoudlyAndLeavesNothingBehind) {
  TTempDir Dir;
  auto Cube = MakeCube(2);
  // Saving does not create the missing folder, and the message carries the full path and the
  // system's reason.
  EXPECT_EQ(ErrorOf([&] { TLibrary::PuzzleSaveToStreamFile(*Cube, Dir.Path() + "missing/state.cub"); }),
            "Cannot create file \"" + Dir.Path() + "missing/state.cub\": No such file or directory");
  // A folder in the way of the rename: the folder stays and no temporary file is left.
  std::filesystem::create_directory(Dir.Path() + "state.cub");
  EXPECT_NE(ErrorOf([&] { TLibrary::PuzzleSaveToStreamFile(*Cube, Dir.Path() + "state.cub"); }), "");
  EXPECT_TRUE(std::filesystem::is_directory(Dir.Path() + "state.cub"));
  // The one entry counted is the folder state.cub itself.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Dir.Path()), {}), 1);
}

}  // namespace
