// Refreshing only the moved parts' positions after a turn must give the same table as
// recomputing everything, whatever sequence of turns, undos and whole-puzzle moves led there.
#include <gtest/gtest.h>

#include "geometry/uUtils.h"
#include "model/uPuzzle.h"
#include "support/PuzzleFixtures.h"

namespace {

std::vector<std::vector<TPartPosition>> Table(const TPuzzle& P) {
  std::vector<std::vector<TPartPosition>> T;
  for (int a = 0; a < static_cast<int>(P.FAxes.size()); ++a) T.push_back(P.GetAxisPartPositions(a));
  return T;
}

// The table as a full recomputation gives it, from a twin that made the same moves.
void ExpectSameTable(TPuzzle& Incremental, TPuzzle& Fresh, const std::string& When) {
  Fresh.PositionsInvalidate();
  const auto A = Table(Incremental);
  const auto B = Table(Fresh);
  ASSERT_EQ(A.size(), B.size()) << When;
  for (size_t a = 0; a < A.size(); ++a)
    for (size_t p = 0; p < A[a].size(); ++p) {
      EXPECT_EQ(A[a][p].iFrom, B[a][p].iFrom) << When << ": axis " << a << " part " << p;
      EXPECT_EQ(A[a][p].iTo, B[a][p].iTo) << When << ": axis " << a << " part " << p;
    }
  for (size_t a = 0; a < A.size(); ++a) EXPECT_EQ(Incremental.GetSpanningParts(a), Fresh.GetSpanningParts(a)) << When;
}

}  // namespace

TEST(PositionsMoved, MatchFullRecomputationAfterTurns) {
  auto P = MakeCube(3);
  auto Q = MakeCube(3);
  TUtils::SetRandomSeed(3);
  for (int i = 0; i < 60; ++i) {
    const int Axis = TUtils::RandomInt(3);
    const int Layer = TUtils::RandomInt(3);
    const TReal Angle = (TUtils::RandomInt(3) + 1) * kPi / 2;
    // Query every row between turns so rows are current and get refreshed partially.
    Table(*P);
    P->RotateLayer(Axis, Layer, Angle, false);
    Q->RotateLayer(Axis, Layer, Angle, false);
    ExpectSameTable(*P, *Q, "turn " + std::to_string(i));
    if (i % 7 == 0) {
      P->Undo(false);
      Q->Undo(false);
      ExpectSameTable(*P, *Q, "undo " + std::to_string(i));
    }
  }
}

TEST(PositionsMoved, AxesMovingWithTheTurnRefreshEverything) {
  auto P = MakeCube(3);
  auto Q = MakeCube(3);
  P->FAxes[0]->TurnAxesWithLayer = 0;
  Q->FAxes[0]->TurnAxesWithLayer = 0;
  Table(*P);
  ASSERT_TRUE(P->RotateLayer(0, 0, kPi / 2, false));
  ASSERT_TRUE(Q->RotateLayer(0, 0, kPi / 2, false));
  ExpectSameTable(*P, *Q, "axes turned along");
  P->RotateLayer(1, 2, kPi / 2, false);
  Q->RotateLayer(1, 2, kPi / 2, false);
  ExpectSameTable(*P, *Q, "after a turn of the turned axes");
}

TEST(PositionsMoved, ScrambleStaysConsistent) {
  auto P = MakeCube(4);
  TUtils::SetRandomSeed(11);
  P->Scramble();
  const auto Incremental = Table(*P);
  P->PositionsInvalidate();
  const auto Full = Table(*P);
  for (size_t a = 0; a < Full.size(); ++a)
    for (size_t p = 0; p < Full[a].size(); ++p) {
      EXPECT_EQ(Incremental[a][p].iFrom, Full[a][p].iFrom) << a << "/" << p;
      EXPECT_EQ(Incremental[a][p].iTo, Full[a][p].iTo) << a << "/" << p;
    }
}

TEST(PositionsMoved, PartsRemovedAfterATurnAreForgotten) {
  auto P = MakeCube(3);
  auto Q = MakeCube(3);
  Table(*P);
  P->RotateLayer(0, 2, kPi / 2, false);
  Q->RotateLayer(0, 2, kPi / 2, false);
  // The last part is one of the moved ones; removing it must not leave a stale entry behind.
  for (auto* X : {P.get(), Q.get()}) {
    X->MovingParts().Clear();
    X->FParts.pop_back();
    X->PositionsInvalidate();
  }
  for (int a = 0; a < 3; ++a) (void)P->GetAxisPartPositions(a);
  P->RotateLayer(1, 0, kPi / 2, false);
  Q->RotateLayer(1, 0, kPi / 2, false);
  ExpectSameTable(*P, *Q, "after a removal");
}
