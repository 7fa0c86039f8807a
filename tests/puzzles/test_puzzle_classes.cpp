// The registration of the puzzle classes: TPuzzle first, nothing registered twice.
#include <gtest/gtest.h>

#include "files/uLibrary.h"
#include "puzzles/uPuzzleClasses.h"

namespace {

TEST(PuzzleClasses, RegistrationCreatesTheLibraryOnceAndStartsWithTPuzzle) {
  // An earlier test may have left a library in this global, so it is emptied first to make the
  // next call create one.
  GlobalLibrary.reset();
  RegisterPuzzleClasses();
  ASSERT_TRUE(GlobalLibrary);
  TLibrary* const First = GlobalLibrary.get();
  const size_t Count = GlobalLibrary->LibraryClasses().size();
  ASSERT_GE(Count, 1u);
  EXPECT_EQ(GlobalLibrary->LibraryClasses()[0]->PuzzleClass->ClassName, "TPuzzle");
  // A second call has to find the library in place: the same object and the same class count show
  // that nothing was rebuilt or added twice.
  RegisterPuzzleClasses();
  EXPECT_EQ(GlobalLibrary.get(), First);
  EXPECT_EQ(GlobalLibrary->LibraryClasses().size(), Count);
  // Every registered class creates objects that name it.
  for (const auto& Item : GlobalLibrary->LibraryClasses())
    EXPECT_EQ(Item->PuzzleClass->Create()->ClassName(), Item->PuzzleClass->ClassName);
  // First dangles from here on; later tests register the classes again for themselves.
  GlobalLibrary.reset();
}

}  // namespace

// Every class through the program's path: load its fixture by the header's class, turn, undo,
// save as ".cub" and load that again.
#include <cmath>
#include <filesystem>

#include "model/uAxis.h"
#include "model/uPart.h"
#include "model/uPuzzle.h"
#include "special_class_loading.h"

namespace {

// Compared index by index with the library, so a newly registered class needs its name here at the
// same position.
const char* const kRegistrationOrder[] = {
    "TPuzzle", "TKCube",          "TAnimalCube", "TMagnet", "TBigChop",   "TChopasaurus", "TCrazy3",         "TDodep",
    "TIrreversibleCube", "TJailBreakCube", "TLatch", "TSquare1", "TSquare3d", "TCrazy332", "TSpikesGrooves"};

// Lists the vertices part by part in stored order, so snapshots of one puzzle, or of its reloaded
// copy, can be compared index by index.
std::vector<TVector> Vertices(const TPuzzle& P) {
  std::vector<TVector> All;
  for (const auto& Part : P.FParts) All.insert(All.end(), Part->Vertices().begin(), Part->Vertices().end());
  return All;
}

// Different counts give 1e9, which fails the closeness checks below, while two empty lists give 0.
TReal MaxDistance(const std::vector<TVector>& A, const std::vector<TVector>& B) {
  if (A.size() != B.size()) return 1e9;
  TReal M = 0;
  for (size_t i = 0; i < A.size(); ++i) M = std::max(M, A[i].ModSubtract(B[i]));
  return M;
}

TReal MaxDistance(const std::vector<TVector>& A, const std::vector<TVector>& B);

// The first single-layer macro turn by the layer's own step that the class allows and that
// moves something (a layer may hold no piece).
bool TurnSomething(TPuzzle& P) {
  const auto Start = Vertices(P);
  for (size_t a = 0; a < P.FAxes.size(); ++a)
    for (size_t l = 0; l < P.FAxes[a]->Layers.size(); ++l) {
      const TLayer& Layer = *P.FAxes[a]->Layers[l];
      if (Layer.Fixed) continue;
      // A constrained class may refuse one direction, so both signs get a try.
      for (TReal Angle : {Layer.TurningAngle(), -Layer.TurningAngle()}) {
        if (Angle == 0) continue;
        TLayerFlags Flags(P.FAxes[a]->Layers.size(), false);
        Flags[l] = true;
        const int Before = P.UndoCount();
        P.MacroRotateLayers(static_cast<int>(a), Flags, Angle);
        // Without a new undo entry there is nothing to take back, and an Undo here would remove
        // some earlier turn.
        if (P.UndoCount() == Before) continue;
        if (MaxDistance(Vertices(P), Start) > 1e-3) return true;
        // A recorded turn that moved nothing is taken back, so Start stays valid for the next try.
        P.Undo(false);
      }
    }
  return false;
}

TEST(PuzzleClasses, RegisteredInOrderAndFoundInAnyCase) {
  GlobalLibrary.reset();
  RegisterPuzzleClasses();
  const auto& Classes = GlobalLibrary->LibraryClasses();
  // Asserted before the loop, which uses the library's indexes on kRegistrationOrder.
  ASSERT_EQ(Classes.size(), std::size(kRegistrationOrder));
  for (size_t i = 0; i < Classes.size(); ++i) {
    EXPECT_EQ(Classes[i]->PuzzleClass->ClassName, kRegistrationOrder[i]);
    std::string Lower = kRegistrationOrder[i];
    // tolower is undefined for negative char values, hence the cast through unsigned char.
    for (char& C : Lower) C = static_cast<char>(std::tolower(static_cast<unsigned char>(C)));
    EXPECT_EQ(TLibrary::GetPuzzleClassByName(Lower).ClassName, kRegistrationOrder[i]);
  }
}

TEST(PuzzleClasses, EveryClassLoadsTurnsUndoesAndSurvivesASavedState) {
  RegisterPuzzleClasses();
  const struct {
    const char* Class;
    const char* Fixture;
  } Cases[] = {
      {"TKCube", "kcube.xml"},
      {"TAnimalCube", "animal.xml"},
      {"TMagnet", "magnet_cube.xml"},
      {"TBigChop", "bigchop_cube.xml"},
      {"TChopasaurus", "chopasaurus_cube.xml"},
      {"TCrazy3", "crazy3.xml"},
      {"TDodep", "dodep.xml"},
      {"TIrreversibleCube", "irreversible_2x2x2.xml"},
      {"TJailBreakCube", "jailbreak.xml"},
      {"TLatch", "latch.xml"},
      {"TSquare1", "square1.xml"},
      {"TSquare3d", "square3d_cube.xml"},
      {"TCrazy332", "crazy332.xml"},
      {"TSpikesGrooves", "spikes_grooves.xml"},
  };
  // The process id keeps test runs going on at the same time out of each other's files.
  const auto Dir = std::filesystem::temp_directory_path() / ("quorvex_classes_" + std::to_string(::getpid()));
  std::filesystem::create_directories(Dir);
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Class);
    auto P = LoadPuzzleFixture(TLibrary::GetPuzzleClassByName(C.Class), C.Fixture);
    ASSERT_NE(P, nullptr);
    EXPECT_EQ(P->ClassName(), C.Class);
    const auto Start = Vertices(*P);
    ASSERT_TRUE(TurnSomething(*P)) << "no turn allowed";
    EXPECT_GT(MaxDistance(Vertices(*P), Start), 1e-3);
    ASSERT_TRUE(P->Undo(false));
    EXPECT_LT(MaxDistance(Vertices(*P), Start), 1e-6);

    // The turn is made again before saving, so that the state file holds both a turned shape and
    // an undo entry to test after loading.
    ASSERT_TRUE(P->Redo(false));
    const auto Turned = Vertices(*P);
    const std::string Cub = (Dir / (std::string(C.Class) + ".cub")).string();
    TLibrary::PuzzleSaveToStreamFile(*P, Cub);
    auto Q = LoadPuzzleFixture(TLibrary::GetPuzzleClassByName(C.Class), Cub);
    ASSERT_NE(Q, nullptr);
    EXPECT_EQ(Q->ClassName(), C.Class);
    EXPECT_EQ(Q->UndoCount(), P->UndoCount());
    // Only saving and loading lie between the two snapshots, so the bound is tighter than the 1e-6
    // allowed after a turn and its undo.
    EXPECT_LT(MaxDistance(Vertices(*Q), Turned), 1e-9);
    // Undoing on the reloaded object shows that the turn history was saved along with the
    // geometry.
    ASSERT_TRUE(Q->Undo(false));
    EXPECT_LT(MaxDistance(Vertices(*Q), Start), 1e-6);
  }
  std::filesystem::remove_all(Dir);
}

}  // namespace
