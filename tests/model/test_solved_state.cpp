// Recorded sticker layouts: what CalcFromPuzzle records and reports, CompareTo up to a renaming
// of colours, the saved-states rule, and the rule keywords.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "geometry/uUtils.h"
#include "model/uPuzzleUtils.h"
#include "model/uSolvedChecker.h"
#include "test_puzzleutils_shapes.h"

using namespace shapes;

namespace {

// Collects the messages shown while it lives.
class TMessageLog {
 public:
  // The handler captures this, so the log has to stay where it was constructed for as long as the
  // handler is installed. Declare it as a local, before the calls whose messages are wanted.
  TMessageLog() {
    THostHooks::ShowMessageHandler = [this](const std::string& Message) { Lines.push_back(Message); };
  }
  // The destructor body runs before Lines is destroyed, so the hooks are reset while the list that
  // the handler writes to still exists.
  ~TMessageLog() { THostHooks::Reset(); }
  std::vector<std::string> Lines;
};

// Plain copyable values, so that the tables below can be written as brace lists; MakeState copies
// them into the separately owned objects that a state holds.
struct TEntry {
  TVector vc, vn;
  int32_t ColorIndex;
};

// Fills the state directly, in the order given, so CompareTo can be tested on layouts that need
// neither a puzzle nor axes.
TSolvedState MakeState(const std::vector<TEntry>& Entries) {
  TSolvedState State;
  for (const TEntry& E : Entries) {
    auto Properties = std::make_unique<TFaceProperties>();
    Properties->vc = E.vc;
    Properties->vn = E.vn;
    Properties->ColorIndex = E.ColorIndex;
    State.FacesProperties.push_back(std::move(Properties));
  }
  return State;
}

std::unique_ptr<TSolvedState> StateOf(const TPuzzleBase& Puzzle) {
  auto State = std::make_unique<TSolvedState>();
  // An EXPECT, because ASSERT can't be used in a function that returns a value. After a failure
  // the state is still handed back and the calling test goes on.
  EXPECT_TRUE(State->CalcFromPuzzle(Puzzle));
  return State;
}

void SwapColors(TPuzzleBase& Puzzle, TColor A, TColor B) {
  for (const auto& Part : Puzzle.FParts)
    for (const auto& Face : Part->Faces()) {
      // The else is essential: with two independent tests a face of colour A would become B and
      // then at once A again.
      if (Face->Color == A)
        Face->Color = B;
      else if (Face->Color == B)
        Face->Color = A;
    }
}

// The rule stays set on the puzzle afterwards; the current layout is judged anew on each call.
bool IsSolvedBySavedStates(TPuzzle& Puzzle) {
  Puzzle.SetCheckSolvedProc(cspCheckSavedStates);
  return TSolvedChecker(&Puzzle).IsSolved();
}

const TVector X{1, 0, 0}, Y{0, 1, 0}, Z{0, 0, 1};

}  // namespace

TEST(SolvedStateCalc, RecordsEveryColouredFaceInTheFrameOfTheFirstTwoAxes) {
  TPuzzle Puzzle;
  Puzzle.FAxes.push_back(std::make_unique<TAxis>(X));
  Puzzle.FAxes.push_back(std::make_unique<TAxis>(Y));
  Puzzle.FParts.push_back(MakeCubie({0, 0, 0}, 1, {kCubeRight, -1, -1, -1, kCubeFront, -1}));
  Puzzle.FParts.push_back(MakeCubie({5, 0, 0}, 1, {-1, -1, kCubeUp, -1, -1, -1}));
  Puzzle.FParts[0]->GetFace(sZPlus)->IsStickerVisible = false;  // counts, but its colour is not listed
  Puzzle.FParts[1]->SetVisible(false);                           // counts, colour not listed either

  TSolvedState State;
  // In this frame a point (x, y, z) is recorded as (x, -z, -y). The +z sticker at (0, 0, 0.5) thus
  // becomes (0, -0.5, 0), and the +y sticker at (5, 0.5, 0) becomes (5, 0, -0.5).
  ASSERT_TRUE(State.CalcFromPuzzle(Puzzle));
  // Frame: E1 = x, E2 = y × x = -z, E3 = E2 × x = -y.
  const std::vector<TEntry> Expected = {
      {{0.5L, 0, 0}, {1, 0, 0}, 0},
      {{0, -0.5L, 0}, {0, -1, 0}, -1},
      {{5, 0, -0.5L}, {0, 0, -1}, -1},
  };
  // Of the twelve box faces only the three with a colour are recorded. Stopping here on a wrong
  // count keeps the loop from indexing past the end.
  ASSERT_EQ(State.FacesProperties.size(), Expected.size());
  for (size_t i = 0; i < Expected.size(); ++i) {
    const TFaceProperties& P = *State.FacesProperties[i];
    EXPECT_TRUE(P.vc.IsNear(Expected[i].vc)) << "entry " << i;
    EXPECT_TRUE(P.vn.IsNear(Expected[i].vn)) << "entry " << i;
    // Only kCubeRight is on a visible sticker of a visible part, so it is the sole listed colour
    // and gets index 0; the other two colours are not found and give -1.
    EXPECT_EQ(P.ColorIndex, Expected[i].ColorIndex) << "entry " << i;
  }
}

TEST(SolvedStateCalc, ReportsAxesItCannotUse) {
  struct TCase {
    std::vector<TVector> Axes;
    std::string Message;
  };
  // Opposite directions count as parallel too, and so does a second axis tilted by only about
  // 0.00005 radians.
  const TCase Cases[] = {
      {{}, "TSolvedState.CalcFromPuzzle: Axes.Count < 2"},
      {{Z}, "TSolvedState.CalcFromPuzzle: Axes.Count < 2"},
      {{X, -X}, "TSolvedState.CalcFromPuzzle: first and second axes can't be parallel"},
      {{X, TVector(1, 0.00005L, 0).Norm()}, "TSolvedState.CalcFromPuzzle: first and second axes can't be parallel"},
  };
  for (const TCase& Case : Cases) {
    TPuzzle Puzzle;
    Puzzle.FParts.push_back(MakeCubie({0, 0, 0}, 1, kCubeColors));
    for (const TVector& Direction : Case.Axes) Puzzle.FAxes.push_back(std::make_unique<TAxis>(Direction));
    TSolvedState State = MakeState({{X, X, 0}});  // whatever was recorded before goes
    // A fresh log for each case, so the comparison below also proves that exactly one message was
    // shown.
    TMessageLog Log;
    EXPECT_FALSE(State.CalcFromPuzzle(Puzzle));
    EXPECT_TRUE(State.FacesProperties.empty());
    EXPECT_EQ(Log.Lines, std::vector<std::string>{Case.Message}) << Case.Axes.size() << " axes";
  }
}

TEST(SolvedStateCompare, EqualUpToAOneToOneRenamingOfColours) {
  // Colour 0 lies on two stickers and the others on one each, which lets the cases below split a
  // colour as well as merge two.
  const TSolvedState Base = MakeState({{X, X, 0}, {Y, Y, 0}, {Z, Z, 1}, {-X, -X, 2}});
  struct TCase {
    const char* Name;
    std::vector<TEntry> Other;
    bool Expected;
  };
  // A renaming must be a function both ways. In "colours renamed" 0, 1, 2 become 2, 0, 1, which
  // can be undone. In "two colours become one" 0 and 1 both become 0, so the way back is
  // ambiguous; in "one colour becomes two" 0 would have to become both 0 and 1.
  const TCase Cases[] = {
      {"same", {{X, X, 0}, {Y, Y, 0}, {Z, Z, 1}, {-X, -X, 2}}, true},
      {"other order", {{-X, -X, 2}, {Z, Z, 1}, {X, X, 0}, {Y, Y, 0}}, true},
      {"colours renamed", {{X, X, 2}, {Y, Y, 2}, {Z, Z, 0}, {-X, -X, 1}}, true},
      {"within IsNear", {{X + 0.00002L, X, 0}, {Y, Y - 0.00002L, 0}, {Z, Z, 1}, {-X, -X, 2}}, true},
      {"one sticker differs", {{X, X, 0}, {Y, Y, 1}, {Z, Z, 1}, {-X, -X, 2}}, false},
      {"two colours become one", {{X, X, 0}, {Y, Y, 0}, {Z, Z, 0}, {-X, -X, 2}}, false},
      {"one colour becomes two", {{X, X, 0}, {Y, Y, 1}, {Z, Z, 2}, {-X, -X, 2}}, false},
      {"a sticker elsewhere", {{X, X, 0}, {Y, Y, 0}, {Z, Z, 1}, {-Y, -Y, 2}}, false},
      {"a normal turned", {{X, X, 0}, {Y, Y, 0}, {Z, Z, 1}, {-X, X, 2}}, false},
      {"fewer stickers", {{X, X, 0}, {Y, Y, 0}, {Z, Z, 1}}, false},
  };
  for (const TCase& Case : Cases) {
    const TSolvedState Other = MakeState(Case.Other);
    EXPECT_EQ(Base.CompareTo(Other), Case.Expected) << Case.Name;
    // Swapping the operands turns a merge into a split, so a comparison that checked the mapping
    // in one direction only would fail here.
    EXPECT_EQ(Other.CompareTo(Base), Case.Expected) << Case.Name << ", the other way";
  }
  EXPECT_TRUE(TSolvedState().CompareTo(TSolvedState()));
}

TEST(SolvedStateCompare, CubeStatesWithTwoColoursSwappedAreEqual) {
  const auto Puzzle = MakeCube(3);
  const auto Solved = StateOf(*Puzzle);
  SwapColors(*Puzzle, kCubeRight, kCubeBack);
  EXPECT_TRUE(StateOf(*Puzzle)->CompareTo(*Solved));

  // One sticker of another colour is a different layout.
  for (const auto& Part : Puzzle->FParts)
    for (const auto& Face : Part->Faces())
      if (Face->Color == kCubeUp) {
        // The other up stickers keep their colour, so one saved colour would now have to
        // correspond to two, and no renaming can do that.
        Face->Color = kCubeDown;
        EXPECT_FALSE(StateOf(*Puzzle)->CompareTo(*Solved));
        return;
      }
  FAIL() << "no up sticker";
}

TEST(SolvedStateCompare, ALayoutDoesNotChangeWhenThePuzzleRotatesAsAWhole) {
  const auto Puzzle = MakeCube(3);
  const auto Before = StateOf(*Puzzle);
  // The turn is about a slanted axis, so the stickers' model coordinates change. The layouts still
  // agree because they are recorded relative to the puzzle's own axes, which turn along.
  Puzzle->Trans(TMatrix::GetRotateMatrix(TVector(1, 2, 3).Norm(), 0.7L));
  EXPECT_TRUE(StateOf(*Puzzle)->CompareTo(*Before));
}

TEST(SolvedSavedStates, SolvedWhenALayoutMatchesASavedOne) {
  const auto Puzzle = MakeCube(3);
  EXPECT_FALSE(IsSolvedBySavedStates(*Puzzle)) << "no saved state";

  // The solved layout is saved second, after a layout of a turned cube.
  ASSERT_TRUE(Puzzle->RotateLayer(1, 2, kPi / 2, false));
  // Saved while the layer is still turned; the opposite turn that follows must come before the
  // second save, or both entries would be the same layout.
  Puzzle->SolvedStates().Add(StateOf(*Puzzle));
  ASSERT_TRUE(Puzzle->RotateLayer(1, 2, -kPi / 2, false));
  Puzzle->SolvedStates().Add(StateOf(*Puzzle));

  EXPECT_TRUE(IsSolvedBySavedStates(*Puzzle));
  // This is also a single quarter turn, but of another layer, so it matches neither saved layout.
  ASSERT_TRUE(Puzzle->RotateLayer(0, 0, kPi / 2, false));
  EXPECT_FALSE(IsSolvedBySavedStates(*Puzzle));
  ASSERT_TRUE(Puzzle->RotateLayer(0, 0, -kPi / 2, false));
  SwapColors(*Puzzle, kCubeUp, kCubeLeft);
  EXPECT_TRUE(IsSolvedBySavedStates(*Puzzle)) << "colours renamed";
  // The two colours are still swapped here, so the first saved layout is matched through a
  // renaming as well.
  ASSERT_TRUE(Puzzle->RotateLayer(1, 2, kPi / 2, false));
  EXPECT_TRUE(IsSolvedBySavedStates(*Puzzle)) << "the first saved layout";
}

TEST(SolvedSavedStates, APuzzleWithOneAxisIsNeverSolvedBySavedStates) {
  TPuzzle Puzzle;
  Puzzle.FParts.push_back(MakeCubie({0, 0, 0}, 1, kCubeColors));
  Puzzle.FAxes.push_back(std::make_unique<TAxis>(Z));
  TMessageLog Log;
  auto Empty = std::make_unique<TSolvedState>();
  // The result is ignored on purpose: the call fails and leaves an empty state, which is then
  // saved.
  Empty->CalcFromPuzzle(Puzzle);
  Puzzle.SolvedStates().Add(std::move(Empty));
  // Both layouts are empty, but an unrecordable layout matches nothing.
  EXPECT_FALSE(IsSolvedBySavedStates(Puzzle));
  // One message comes from the call above and one from the rule check, which tries to record the
  // current layout.
  EXPECT_EQ(Log.Lines.size(), 2u);
  for (const std::string& Line : Log.Lines) EXPECT_EQ(Line, "TSolvedState.CalcFromPuzzle: Axes.Count < 2");
}

TEST(SolvedSavedStates, ClearKeepsTheSolvedPlaneCount) {
  const auto Puzzle = MakeCube(2);
  TSolvedStates& States = Puzzle->SolvedStates();
  States.UniquePlanes = 6;
  States.Add(StateOf(*Puzzle));
  // The same layout is added twice and counted twice: Add does not drop duplicates.
  States.Add(StateOf(*Puzzle));
  EXPECT_EQ(States.Count(), 2);
  States.Clear();
  EXPECT_EQ(States.Count(), 0);
  EXPECT_EQ(States.UniquePlanes, 6);
}

TEST(SolvedRuleKeywords, EveryRuleHasItsKeyword) {
  // Row i must hold the rule whose number is i, since the loop checks the number against the row.
  const std::pair<TCheckSolvedProc, const char*> Table[] = {
      {cspEachColorHasSameDirection, "EachColorHasSameDirection"},
      {cspEachColorHasSameOrOppositeDirection, "EachColorHasSameOrOppositeDirection"},
      {cspCountUniquePlanes, "CountUniquePlanes"},
      {cspEachFaceConsistsOfDifferentColors, "EachFaceConsistsOfDifferentColors"},
      {cspEachRowColDiagConsistsOfDifferentColors, "EachRowColDiagConsistsOfDifferentColors"},
      {cspCheckSavedStates, "CheckSavedStates"},
      {cspEachPlaneHasOneColor, "EachPlaneHasOneColor"},
      {cspEachColorHasSameDirectionOrCountUniquePlanes, "EachColorHasSameDirectionOrCountUniquePlanes"},
      {cspAdjoiningFacesHaveSameColors, "AdjoiningFacesHaveSameColors"},
      {cspEachRowColConsistsOfDifferentColors, "EachRowColConsistsOfDifferentColors"},
  };
  // The bound is the program's rule count, not the table's length, so a new rule needs its row
  // here at the same time.
  for (int i = 0; i < kCheckSolvedProcCount; ++i) {
    const auto& [Rule, Keyword] = Table[i];
    EXPECT_EQ(static_cast<int>(Rule), i);
    EXPECT_EQ(CheckSolvedProcKeyword(Rule), Keyword);
    EXPECT_EQ(CheckSolvedProcFromKeyword(Keyword), Rule);
  }
  // Letter case is ignored, but the whole word has to match: a missing last letter or an extra one
  // falls back to the first rule, as does an empty keyword.
  EXPECT_EQ(CheckSolvedProcFromKeyword("checksavedstates"), cspCheckSavedStates);
  EXPECT_EQ(CheckSolvedProcFromKeyword("EACHPLANEHASONECOLOR"), cspEachPlaneHasOneColor);
  for (const char* Unknown : {"", "Nonsense", "CheckSavedState", "CheckSavedStatesX"})
    EXPECT_EQ(CheckSolvedProcFromKeyword(Unknown), cspEachColorHasSameDirection) << Unknown;
  // 12 lies beyond the last rule in the table, number 9, and gives the first rule's keyword.
  EXPECT_EQ(CheckSolvedProcKeyword(static_cast<TCheckSolvedProc>(12)), "EachColorHasSameDirection");
}
