// The scramble that keeps the slice turnable: alignment of the layers of axis 0 against the cut
// of axis 1, its bound, and the scramble as a whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "geometry/uUtils.h"
#include "puzzles/special_class_loading.h"
#include "puzzles/zSquare1.h"
#include "support/PuzzleFixtures.h"

namespace {

constexpr int kTop = 2, kBottom = 0;

// Records, after every half turn of the slice, whether a layer of axis 0 straddled the cut.
class TSquare1Probe : public TSquare1 {
 public:
  void AfterTurnEvent(uPuzzle::TTurningType AType) override {
    TSquare1::AfterTurnEvent(AType);
    // A turn by 0 records nothing: only a grown history means a new turn.
    const bool NewTurn = UndoCount() > SeenTurns;
    SeenTurns = UndoCount();
    if (AType != ttScramble || !NewTurn || UndoStack.back()->AxisNo != 1) return;
    ++SliceTurns;
    for (int L = 0; L < static_cast<int>(FAxes[0]->Layers.size()); ++L)
      if (StraddlesSlice(L)) ++StraddledAfterSlice;
  }
  int SliceTurns = 0;
  int StraddledAfterSlice = 0;

 private:
  int SeenTurns = 0;
};

// The probe is not registered: it would answer to the class name of the real one.
std::unique_ptr<TSquare1Probe> LoadProbe() {
  auto Puzzle = std::make_unique<TSquare1Probe>();
  if (!LoadPuzzleFixtureInto(*Puzzle, "square1.xml")) return nullptr;
  return Puzzle;
}

// Every piece lies within one layer of axis 0: no slice turn has carried a piece across.
bool PiecesStayInTheirLayers(const TPuzzle& Puzzle) {
  for (int PartNo = 0; PartNo < static_cast<int>(Puzzle.FParts.size()); ++PartNo) {
    const TPartPosition P = Puzzle.GetPartPosition(0, PartNo);
    if (P.iFrom != P.iTo) return false;
  }
  return true;
}

// Replaces the four quarter blocks of the bottom layer by one slab, which straddles the slice
// in every position.
void MakeBottomOneSlab(TPuzzle& Puzzle) {
  std::erase_if(Puzzle.FParts, [](const std::unique_ptr<TPart>& Part) { return Part->Vertices()[0].y() < -0.9L; });
  Puzzle.FParts.push_back(MakeBox(TVector(-1, -1, -1), TVector(1, -1.0L / 3, 1)));
  Puzzle.PositionsInvalidate();
}

TEST(Square1, AlignTurnsALayerOnUntilTheSliceIsFree) {
  auto Puzzle = LoadAs<TSquare1>(Square1Class(), "square1.xml");
  ASSERT_TRUE(Puzzle);
  EXPECT_FALSE(Puzzle->StraddlesSlice(kTop));
  EXPECT_TRUE(Puzzle->Align(kTop));
  EXPECT_EQ(Puzzle->UndoCount(), 0);  // already free: no turn

  ASSERT_TRUE(Puzzle->RotateLayer(0, kTop, kPi / 6, false));
  EXPECT_TRUE(Puzzle->StraddlesSlice(kTop));
  EXPECT_FALSE(Puzzle->StraddlesSlice(kBottom));
  EXPECT_TRUE(Puzzle->Align(kTop));
  // 30 degrees, then two steps of 30 to reach the next free position.
  EXPECT_EQ(Puzzle->UndoCount(), 3);
  EXPECT_NEAR(double(Puzzle->FAxes[0]->Layers[kTop]->Angle), double(kPi / 2), 1e-9);
  EXPECT_FALSE(Puzzle->StraddlesSlice(kTop));
}

TEST(Square1, AlignGivesUpAfterOneFullTurn) {
  auto Puzzle = LoadAs<TSquare1>(Square1Class(), "square1.xml");
  ASSERT_TRUE(Puzzle);
  MakeBottomOneSlab(*Puzzle);
  ASSERT_TRUE(Puzzle->StraddlesSlice(kBottom));
  EXPECT_FALSE(Puzzle->Align(kBottom));
  EXPECT_EQ(Puzzle->UndoCount(), 12);
  EXPECT_NEAR(double(Puzzle->FAxes[0]->Layers[kBottom]->Angle), double(2 * kPi), 1e-9);
}

TEST(Square1, ScrambleTurnsTheSliceOnlyWhenNoPieceStraddlesIt) {
  auto Puzzle = LoadProbe();
  ASSERT_TRUE(Puzzle);
  TUtils::SetRandomSeed(7);
  Puzzle->Scramble();
  // Every layer can be aligned, so each of the 501 attempts ends with a slice turn.
  EXPECT_EQ(Puzzle->SliceTurns, 501);
  EXPECT_EQ(Puzzle->StraddledAfterSlice, 0);
  EXPECT_TRUE(PiecesStayInTheirLayers(*Puzzle));
  EXPECT_GT(Puzzle->UndoCount(), Puzzle->SliceTurns);
  // The recorded turns are single layers: the top and bottom layers by steps, the slice and
  // the middle layer by half turns.
  for (const auto& Turn : Puzzle->UndoStack) {
    ASSERT_EQ(std::count(Turn->Layers.begin(), Turn->Layers.end(), true), 1);
    const TReal Step = Turn->AxisNo == 1 || Turn->Layers[1] ? kPi : kPi / 6;
    const TReal Steps = Turn->Angle / Step;
    EXPECT_NEAR(double(Steps), double(std::nearbyint(Steps)), 1e-9);
  }
}

TEST(Square1, ScrambleIsReproducibleFromTheSeed) {
  auto First = LoadAs<TSquare1>(Square1Class(), "square1.xml");
  auto Second = LoadAs<TSquare1>(Square1Class(), "square1.xml");
  ASSERT_TRUE(First && Second);
  TUtils::SetRandomSeed(11);
  First->Scramble();
  TUtils::SetRandomSeed(11);
  Second->Scramble();
  EXPECT_LT(MaxDifference(AllVertices(*First), AllVertices(*Second)), 1e-9);
  EXPECT_EQ(First->UndoCount(), Second->UndoCount());
}

TEST(Square1, ScrambleNeverTurnsTheLayerThatCarriesTheAxes) {
  auto Puzzle = LoadAs<TSquare1>(Square1Class(), "square1.xml");
  ASSERT_TRUE(Puzzle);
  Puzzle->FAxes[0]->TurnAxesWithLayer = kTop;
  TUtils::SetRandomSeed(3);
  Puzzle->Scramble();
  ASSERT_GT(Puzzle->UndoCount(), 0);
  for (const auto& Turn : Puzzle->UndoStack) EXPECT_FALSE(Turn->AxisNo == 0 && Turn->Layers[kTop]);
}

TEST(Square1, AStuckLayerKeepsTheSliceStillButTheScrambleEnds) {
  auto Puzzle = LoadProbe();
  ASSERT_TRUE(Puzzle);
  MakeBottomOneSlab(*Puzzle);
  TUtils::SetRandomSeed(5);
  Puzzle->Scramble();
  // The slab straddles the slice in every position, so the slice never turns, while the top
  // layer still gets its turns.
  EXPECT_EQ(Puzzle->SliceTurns, 0);
  EXPECT_TRUE(std::any_of(Puzzle->UndoStack.begin(), Puzzle->UndoStack.end(),
                          [](const auto& Turn) { return Turn->AxisNo == 0 && Turn->Layers[kTop]; }));
  EXPECT_TRUE(PiecesStayInTheirLayers(*Puzzle));
}

TEST(Square1, WithoutASliceAxisTheInheritedScrambleRuns) {
  TSquare1 Puzzle;
  BuildCube(Puzzle, 2);
  Puzzle.FAxes.resize(1);
  Puzzle.PositionsInvalidate();
  TUtils::SetRandomSeed(1);
  Puzzle.Scramble();
  EXPECT_GT(Puzzle.UndoCount(), 0);
}

}  // namespace
