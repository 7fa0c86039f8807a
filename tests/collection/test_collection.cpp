// The shipped puzzle collection, document by document: every definition under data/Puzzles and
// data/new loads as its class, starts solved, turns and undoes cleanly, scrambles, runs its
// public macros and survives a save and reload in both file formats. The documents are found by
// scanning, so a new one is covered as soon as it is added. Also checks that the library lists
// every document with a menu path and that each path starts at a top-level menu of Menu.xml.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include <pugixml.hpp>

#include "files/uDocumentLint.h"
#include "files/uLibrary.h"
#include "files/uXmlReadWrite.h"
#include "geometry/uUtils.h"
#include "model/uAxis.h"
#include "model/uFace.h"
#include "model/uPart.h"
#include "model/uPuzzle.h"
#include "model/uSolvedChecker.h"
#include "puzzles/uPuzzleClasses.h"
#include "support/PuzzleFixtures.h"

namespace fs = std::filesystem;

namespace {

constexpr TReal kTolerance = 1e-6;
constexpr int kTurnsInRun = 12;
// How far the farthest vertex of a shipped puzzle may lie from the origin.
constexpr TReal kMinRadius = 0.8;
constexpr TReal kMaxRadius = 1.05;

// A check a document cannot pass by the nature of its puzzle, with the reason.
enum TCheck { chTurnsUnsolve, chScrambleUnsolves };
struct TKnownException {
  const char* RelName;  // relative to data/, with "/"
  TCheck Check;
  const char* Reason;
};
const std::vector<TKnownException> kKnownExceptions = {
    {"Puzzles/Cuboids/cuboid122.xml", chTurnsUnsolve,
     "six positions in all: a run of random turns comes back solved about once in six"},
};

bool IsKnownException(const std::string& RelName, TCheck Check) {
  return std::any_of(kKnownExceptions.begin(), kKnownExceptions.end(),
                     [&](const TKnownException& E) { return RelName == E.RelName && Check == E.Check; });
}

fs::path DataDir() { return fs::path(QUORVEX_SOURCE_DIR) / "data"; }

// Every definition document the library would scan, relative to the data folder.
std::vector<std::string> ShippedDocuments() {
  std::vector<std::string> Names;
  for (const char* Folder : {"Puzzles", "new"}) {
    const fs::path Root = DataDir() / Folder;
    std::error_code Ec;
    if (!fs::is_directory(Root, Ec)) continue;
    for (const auto& Entry : fs::recursive_directory_iterator(Root)) {
      if (!Entry.is_regular_file()) continue;
      std::string Ext = Entry.path().extension().string();
      std::transform(Ext.begin(), Ext.end(), Ext.begin(), [](unsigned char C) { return std::tolower(C); });
      if (Ext == ".xml") Names.push_back(fs::relative(Entry.path(), DataDir()).generic_string());
    }
  }
  std::sort(Names.begin(), Names.end());
  return Names;
}

// A test name from a relative file name: letters and digits kept, anything else "_".
std::string CaseName(const std::string& RelName) {
  std::string Stem = RelName.substr(0, RelName.size() - 4);
  if (Stem.rfind("Puzzles/", 0) == 0) Stem = Stem.substr(8);
  for (char& C : Stem)
    if (!std::isalnum(static_cast<unsigned char>(C))) C = '_';
  return Stem;
}

// The class the header names, then the full load and the post-load hook, as the program does.
std::unique_ptr<TPuzzle> LoadPuzzle(const std::string& FileName) {
  TPuzzle Probe;
  TLibrary::PuzzleLoadHeaderFromFile(Probe, FileName);
  std::unique_ptr<TPuzzle> Puzzle = TLibrary::GetPuzzleClassByName(Probe.Header.ClassString).Create();
  if (!TLibrary::PuzzleLoadFromFile(*Puzzle, FileName)) return nullptr;
  Puzzle->AfterLoadEvent();
  return Puzzle;
}

bool IsSolved(TPuzzle& Puzzle) { return TSolvedChecker(&Puzzle).IsSolved(); }

// Turns random single layers by ± their step until Count turns were taken; refused turns are
// skipped. Returns the number taken.
int RandomTurns(TPuzzle& Puzzle, int Count, uint32_t Seed) {
  std::mt19937 Rng(Seed);
  int Taken = 0;
  for (int Attempt = 0; Attempt < 50 * Count && Taken < Count; ++Attempt) {
    if (Puzzle.FAxes.empty()) break;
    const int AxisNo = static_cast<int>(Rng() % Puzzle.FAxes.size());
    const TAxis& Axis = *Puzzle.FAxes[AxisNo];
    if (Axis.Layers.empty()) continue;
    const size_t LayerNo = Rng() % Axis.Layers.size();
    const TReal Step = Axis.Layers[LayerNo]->TurningAngle();
    if (Step == 0) continue;
    TLayerFlags Flags(Axis.Layers.size(), false);
    Flags[LayerNo] = true;
    const int UndoBefore = Puzzle.UndoCount();
    if (Puzzle.MacroRotateLayers(AxisNo, Flags, (Rng() % 2 ? Step : -Step)) && Puzzle.UndoCount() > UndoBefore)
      ++Taken;
  }
  return Taken;
}

void UndoAll(TPuzzle& Puzzle) {
  while (Puzzle.UndoCount() > 0)
    if (!Puzzle.Undo(false)) break;
}

std::vector<TColor> FaceColors(const TPuzzle& Puzzle) {
  std::vector<TColor> Colors;
  for (const auto& Part : Puzzle.FParts)
    for (const auto& Face : Part->Faces()) Colors.push_back(Face->Color);
  return Colors;
}

// Parts, face colours, axes with their layers, and the undo history of Loaded match Original.
// A definition document takes the current layout as its starting point, so the angles the
// layers have turned are compared only where the format keeps them (WithLayerAngles).
void ExpectSameState(const TPuzzle& Original, const TPuzzle& Loaded, const std::string& What, bool WithLayerAngles) {
  SCOPED_TRACE(What);
  ASSERT_EQ(Loaded.FParts.size(), Original.FParts.size());
  EXPECT_LT(MaxDifference(AllVertices(Loaded), AllVertices(Original)), kTolerance);
  EXPECT_EQ(FaceColors(Loaded), FaceColors(Original));

  ASSERT_EQ(Loaded.FAxes.size(), Original.FAxes.size());
  for (size_t a = 0; a < Original.FAxes.size(); ++a) {
    const TAxis& A = *Original.FAxes[a];
    const TAxis& B = *Loaded.FAxes[a];
    EXPECT_LT(MaxDifference({A.Line.BaseVector, A.Line.NormVector}, {B.Line.BaseVector, B.Line.NormVector}),
              kTolerance)
        << "axis " << a;
    ASSERT_EQ(B.Layers.size(), A.Layers.size()) << "axis " << a;
    for (size_t l = 0; l < A.Layers.size(); ++l) {
      if (WithLayerAngles) {
        EXPECT_NEAR(static_cast<double>(B.Layers[l]->Angle), static_cast<double>(A.Layers[l]->Angle), kTolerance)
            << "axis " << a << " layer " << l;
      }
      EXPECT_EQ(B.Layers[l]->Fixed, A.Layers[l]->Fixed) << "axis " << a << " layer " << l;
    }
  }

  ASSERT_EQ(Loaded.UndoStack.size(), Original.UndoStack.size());
  for (size_t t = 0; t < Original.UndoStack.size(); ++t) {
    const TTurn& A = *Original.UndoStack[t];
    const TTurn& B = *Loaded.UndoStack[t];
    EXPECT_EQ(B.AxisNo, A.AxisNo) << "turn " << t;
    EXPECT_EQ(B.Layers, A.Layers) << "turn " << t;
    EXPECT_NEAR(static_cast<double>(B.Angle), static_cast<double>(A.Angle), kTolerance) << "turn " << t;
  }
}

class TempDir {
 public:
  explicit TempDir(const std::string& Tag)
      : FPath(fs::temp_directory_path() / ("quorvex_collection_" + Tag + "_" + std::to_string(::getpid()))) {
    fs::remove_all(FPath);
    fs::create_directories(FPath);
  }
  ~TempDir() {
    std::error_code Ec;
    fs::remove_all(FPath, Ec);
  }
  const fs::path& Path() const { return FPath; }

 private:
  fs::path FPath;
};

class ShippedDocument : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    RegisterPuzzleClasses();
    TLibrary::SetProgramDir(DataDir().string() + "/");
    TUtils::SetRandomSeed(12345);
    RelName = GetParam();
    FileName = (DataDir() / RelName).string();
    Puzzle = LoadPuzzle(FileName);
    ASSERT_NE(Puzzle, nullptr) << RelName << " does not load";
  }
  void TearDown() override { TLibrary::SetProgramDir(""); }

  std::string RelName;
  std::string FileName;
  std::unique_ptr<TPuzzle> Puzzle;
};

TEST_P(ShippedDocument, LoadsSolvedWithPartsAndAxes) {
  EXPECT_FALSE(Puzzle->FParts.empty());
  EXPECT_FALSE(Puzzle->FAxes.empty());
  EXPECT_TRUE(IsSolved(*Puzzle));
}

// The view is built for puzzles that reach about 1 from the origin: a document far larger shows
// as a close-up of one face, a far smaller one as a speck.
TEST_P(ShippedDocument, FitsTheView) {
  TReal Radius = 0;
  for (const TVector& V : AllVertices(*Puzzle)) Radius = std::max(Radius, V.GetAbs());
  EXPECT_GE(Radius, kMinRadius);
  EXPECT_LE(Radius, kMaxRadius);
}

TEST_P(ShippedDocument, TurnsUnsolveAndUndoRestores) {
  const std::vector<TVector> Start = AllVertices(*Puzzle);
  const int Taken = RandomTurns(*Puzzle, kTurnsInRun, 2026);
  ASSERT_EQ(Taken, kTurnsInRun) << "too few legal turns found";
  if (!IsKnownException(RelName, chTurnsUnsolve)) {
    EXPECT_FALSE(IsSolved(*Puzzle));
  }

  UndoAll(*Puzzle);
  EXPECT_EQ(Puzzle->UndoCount(), 0);
  EXPECT_LT(MaxDifference(AllVertices(*Puzzle), Start), kTolerance);
  EXPECT_TRUE(IsSolved(*Puzzle));
}

TEST_P(ShippedDocument, ScrambleUnsolves) {
  if (!TXmlReadWrite::PuzzleExecMacroFromXmlFile(*Puzzle, FileName, "Scramble")) Puzzle->Scramble();
  if (!IsKnownException(RelName, chScrambleUnsolves)) {
    EXPECT_FALSE(IsSolved(*Puzzle));
  }
}

TEST_P(ShippedDocument, EveryPublicMacroRuns) {
  std::vector<std::string> Names;
  for (const auto& Macro : Puzzle->Macros) Names.push_back(Macro->Name);
  for (const std::string& Name : Names) {
    SCOPED_TRACE(Name);
    EXPECT_NO_THROW(EXPECT_TRUE(TXmlReadWrite::PuzzleExecMacroFromXmlFile(*Puzzle, FileName, Name)));
  }
}

TEST_P(ShippedDocument, SaveAndReloadKeepTheState) {
  RandomTurns(*Puzzle, 5, 7);
  TempDir Dir(CaseName(RelName));
  for (const char* Ext : {".xml", ".cub"}) {
    const std::string Saved = (Dir.Path() / (std::string("saved") + Ext)).string();
    if (std::string(Ext) == ".xml")
      TXmlReadWrite::PuzzleSaveToXmlFile(*Puzzle, Saved);
    else
      TLibrary::PuzzleSaveToStreamFile(*Puzzle, Saved);
    std::unique_ptr<TPuzzle> Loaded = LoadPuzzle(Saved);
    ASSERT_NE(Loaded, nullptr) << Ext;
    EXPECT_EQ(Loaded->ClassName(), Puzzle->ClassName()) << Ext;
    ExpectSameState(*Puzzle, *Loaded, Ext, std::string(Ext) == ".cub");
  }
}

// Lint finds nothing, or the document says in a "lint:" comment why the warning is intended.
TEST_P(ShippedDocument, PassesLint) {
  for (const TLintWarning& W : TDocumentLint::Lint(FileName)) ADD_FAILURE() << TDocumentLint::Format(W);
}

INSTANTIATE_TEST_SUITE_P(Collection, ShippedDocument, ::testing::ValuesIn(ShippedDocuments()),
                         [](const ::testing::TestParamInfo<std::string>& Info) { return CaseName(Info.param); });

// --- The library and the menu skeleton ---

// The Menu paths of a definition's header, as written.
std::vector<std::string> MenuPaths(const fs::path& File) {
  pugi::xml_document Doc;
  std::vector<std::string> Paths;
  if (!Doc.load_file(File.c_str())) return Paths;
  for (const auto& Menu : Doc.document_element().child("Interface").children("Menu"))
    if (const std::string Path = Menu.text().get(); !Path.empty()) Paths.push_back(Path);
  return Paths;
}

std::string Trim(const std::string& S) {
  const size_t B = S.find_first_not_of(" \t\r\n");
  if (B == std::string::npos) return "";
  return S.substr(B, S.find_last_not_of(" \t\r\n") - B + 1);
}

std::string Lower(std::string S) {
  std::transform(S.begin(), S.end(), S.begin(), [](unsigned char C) { return std::tolower(C); });
  return S;
}

// A Menu element's caption: its own text nodes joined by single spaces, trimmed.
std::string Caption(const pugi::xml_node& Menu) {
  std::string Text;
  for (const auto& Child : Menu.children())
    if (Child.type() == pugi::node_pcdata || Child.type() == pugi::node_cdata)
      Text += (Text.empty() ? "" : " ") + Trim(Child.value());
  return Trim(Text);
}

// Every shipped include file is read by some shipped document, as lint checks a folder.
TEST(Collection, EveryIncludeFileIsUsed) {
  TLibrary::SetProgramDir(DataDir().string() + "/");
  std::set<std::string> Read;
  for (const std::string& RelName : ShippedDocuments())
    for (const std::string& File : TDocumentLint::IncludedFiles((DataDir() / RelName).string())) Read.insert(File);
  TLibrary::SetProgramDir("");
  int Includes = 0;
  for (const auto& Entry : fs::recursive_directory_iterator(DataDir()))
    if (Entry.path().extension() == ".inc") {
      ++Includes;
      EXPECT_TRUE(Read.count(fs::weakly_canonical(Entry.path()).string())) << Entry.path() << " is read by no document";
    }
  EXPECT_GT(Includes, 0);
}

TEST(Collection, MenuSkeletonIsWellFormedWithDistinctTopLevelMenus) {
  pugi::xml_document Doc;
  ASSERT_TRUE(Doc.load_file((DataDir() / "Menu.xml").c_str()));
  std::set<std::string> Seen;
  for (const auto& Menu : Doc.document_element().children("Menu")) {
    const std::string C = Caption(Menu);
    EXPECT_FALSE(C.empty());
    EXPECT_TRUE(Seen.insert(Lower(C)).second) << "duplicate top-level menu " << C;
  }
  EXPECT_FALSE(Seen.empty());
}

TEST(Collection, LibraryListsEveryMenuDocumentUnderASkeletonMenu) {
  RegisterPuzzleClasses();
  // The library writes its cache into the program folder, so it runs on a copy.
  TempDir Dir("library");
  for (const char* Folder : {"Puzzles", "new"})
    if (fs::is_directory(DataDir() / Folder))
      fs::copy(DataDir() / Folder, Dir.Path() / Folder, fs::copy_options::recursive);
  TLibrary::SetProgramDir(Dir.Path().string() + "/");
  TLibrary Library;
  Library.Load();
  TLibrary::SetProgramDir("");

  std::map<std::string, std::string> Listed;  // file name -> menu string
  for (int32_t i = 0; i < Library.Count(); ++i) Listed[Library.Get(i)->FileName] = Library.Get(i)->MenuString;

  pugi::xml_document Doc;
  ASSERT_TRUE(Doc.load_file((DataDir() / "Menu.xml").c_str()));
  std::set<std::string> TopLevel;
  for (const auto& Menu : Doc.document_element().children("Menu")) TopLevel.insert(Lower(Caption(Menu)));

  int WithMenu = 0;
  for (const std::string& RelName : ShippedDocuments()) {
    SCOPED_TRACE(RelName);
    if (MenuPaths(DataDir() / RelName).empty()) continue;
    ++WithMenu;
    const auto It = Listed.find(RelName);
    ASSERT_NE(It, Listed.end()) << "not in the library";
    std::string Rest = It->second;
    while (!Rest.empty()) {
      const std::string Path = TUtils::Parse(Rest, ";");
      if (Path.empty()) continue;
      const std::string Top = Trim(Path.substr(0, Path.find('\\')));
      EXPECT_TRUE(TopLevel.count(Lower(Top))) << "menu path " << Path << " starts outside Menu.xml";
    }
  }
  EXPECT_GT(WithMenu, 0);
}

}  // namespace
