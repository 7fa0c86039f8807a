// The puzzle container: the part-position table and when it goes stale, whole-puzzle
// transforms, clearing.
#include <gtest/gtest.h>

#include "support/PuzzleFixtures.h"
#include "model/uPuzzle.h"
#include "model/uPuzzleBase.h"

namespace {

// A puzzle with one axis along +x cut at −0.5 and 0.5 (three layers), and no parts yet.
std::unique_ptr<TPuzzleBase> ThreeLayerBar() {
  auto Puzzle = std::make_unique<TPuzzleBase>();
  auto Axis = std::make_unique<TAxis>(TVector(1, 0, 0));
  Axis->CreateLayers({-0.5L, 0.5L});
  Puzzle->FAxes.push_back(std::move(Axis));
  return Puzzle;
}

void AddSlab(TPuzzleBase& Puzzle, TReal XFrom, TReal XTo) {
  Puzzle.FParts.push_back(MakeBox(TVector(XFrom, -1.5, -1.5), TVector(XTo, 1.5, 1.5)));
}

}  // namespace

TEST(PuzzleBase, PartPositionsFollowTheLayerBoundaries) {
  struct TCase {
    TReal From, To;
    int32_t iFrom, iTo;
  };
  const TCase Cases[] = {
      {-1.5L, -0.5L, 0, 0},     // left third
      {-0.5L, 0.5L, 1, 1},      // middle third
      {0.5L, 1.5L, 2, 2},       // right third
      {-1.5L, 1.5L, 0, 2},      // the uncut cube
      {-1.5L, 0.5L, 0, 1},      // a bandaged pair
      {0.49995L, 1.5L, 2, 2},   // 0.00005 below the plane still starts above it
      {-1.5L, -0.49995L, 0, 0}, // and ending 0.00005 above it still ends below it
      {0.4998L, 1.5L, 1, 2},    // beyond the tolerance it reaches into the middle layer
  };
  auto Puzzle = ThreeLayerBar();
  for (const TCase& C : Cases) AddSlab(*Puzzle, C.From, C.To);
  for (size_t i = 0; i < std::size(Cases); ++i) {
    int32_t iFrom = -7, iTo = -7;
    Puzzle->GetPartPosition(0, static_cast<int>(i), iFrom, iTo);
    EXPECT_EQ(iFrom, Cases[i].iFrom) << "slab " << Cases[i].From << " .. " << Cases[i].To;
    EXPECT_EQ(iTo, Cases[i].iTo) << "slab " << Cases[i].From << " .. " << Cases[i].To;
  }
  EXPECT_EQ(Puzzle->GetSpanningParts(0), (std::vector<int32_t>{3, 4, 7}));
}

TEST(PuzzleBase, PositionsAreMeasuredFromTheAxisBasePoint) {
  // The same cuts on an axis through (10, 0, 0): the slab at x 10.5 .. 11.5 is the right third.
  TPuzzleBase Puzzle;
  auto Axis = std::make_unique<TAxis>(TVector(10, 0, 0), TVector(1, 0, 0));
  Axis->CreateLayers({-0.5L, 0.5L});
  Puzzle.FAxes.push_back(std::move(Axis));
  AddSlab(Puzzle, 10.5L, 11.5L);
  const TPartPosition P = Puzzle.GetPartPosition(0, 0);
  EXPECT_EQ(P.iFrom, 2);
  EXPECT_EQ(P.iTo, 2);
}

TEST(PuzzleBase, PositionsAlongReversedAndSlantedAxes) {
  struct TCase {
    TVector Direction, Min, Max;
    int32_t iFrom, iTo;
  };
  const TCase Cases[] = {
      // Along −x the right slab lies lowest.
      {TVector(-1, 0, 0), TVector(0.5, -1, -1), TVector(1.5, 1, 1), 0, 0},
      {TVector(-1, 0, 0), TVector(-1.5, -1, -1), TVector(-0.5, 1, 1), 2, 2},
      // Along (0.6, 0.8, 0) the unit cube at the origin projects to [0, 1.4].
      {TVector(0.6L, 0.8L, 0), TVector(0, 0, 0), TVector(1, 1, 1), 1, 2},
      {TVector(0.6L, 0.8L, 0), TVector(1, 1, 0), TVector(2, 2, 1), 2, 2},
      {TVector(0.6L, 0.8L, 0), TVector(-2, -2, 0), TVector(-1, -1, 1), 0, 0},
  };
  for (const TCase& C : Cases) {
    TPuzzleBase Puzzle;
    auto Axis = std::make_unique<TAxis>(C.Direction);
    Axis->CreateLayers({-0.5L, 0.5L});
    Puzzle.FAxes.push_back(std::move(Axis));
    Puzzle.FParts.push_back(MakeBox(C.Min, C.Max));
    const TPartPosition P = Puzzle.GetPartPosition(0, 0);
    EXPECT_EQ(P.iFrom, C.iFrom) << C.Direction.x() << " " << C.Min.x();
    EXPECT_EQ(P.iTo, C.iTo) << C.Direction.x() << " " << C.Min.x();
  }
}

TEST(PuzzleBase, APartWithoutVerticesReachesNoLayer) {
  auto Puzzle = ThreeLayerBar();
  Puzzle->FParts.push_back(std::make_unique<TPart>());
  const TPartPosition P = Puzzle->GetPartPosition(0, 0);
  EXPECT_GT(P.iFrom, P.iTo);
  EXPECT_TRUE(Puzzle->GetSpanningParts(0).empty());
}

TEST(PuzzleBase, TheTableIsACacheRefreshedOnlyWhenStale) {
  auto Puzzle = ThreeLayerBar();
  AddSlab(*Puzzle, -1.5L, -0.5L);
  ASSERT_EQ(Puzzle->GetPartPosition(0, 0).iFrom, 0);

  // Moving a part behind the table's back is not seen until the row is invalidated.
  Puzzle->TransParts(TMatrix::GetMoveMatrix(TVector(2, 0, 0)), {Puzzle->FParts[0].get()});
  EXPECT_EQ(Puzzle->GetPartPosition(0, 0).iFrom, 0);
  Puzzle->PositionsInvalidate();
  EXPECT_EQ(Puzzle->GetPartPosition(0, 0).iFrom, 2);

  // A row whose length no longer matches the part count is recomputed without being told.
  AddSlab(*Puzzle, -0.5L, 0.5L);
  EXPECT_EQ(Puzzle->GetPartPosition(0, 1).iFrom, 1);

  // An axis added later starts stale.
  auto Axis = std::make_unique<TAxis>(TVector(0, 1, 0));
  Axis->CreateLayers({0});
  Puzzle->FAxes.push_back(std::move(Axis));
  EXPECT_EQ(Puzzle->GetPartPosition(1, 1).iFrom, 0);
  EXPECT_EQ(Puzzle->GetPartPosition(1, 1).iTo, 1);

  // CalcPartPositions recomputes every row at once.
  Puzzle->TransParts(TMatrix::GetMoveMatrix(TVector(-2, 0, 0)), {Puzzle->FParts[0].get()});
  Puzzle->CalcPartPositions();
  EXPECT_EQ(Puzzle->GetPartPosition(0, 0).iFrom, 0);
}

TEST(PuzzleBase, APuzzleWithoutAxesHasNothingToCompute) {
  TPuzzleBase Puzzle;
  Puzzle.FParts.push_back(MakeBox(TVector(0, 0, 0), TVector(1, 1, 1)));
  const auto Before = AllVertices(Puzzle);
  Puzzle.CalcPartPositions();
  Puzzle.PositionsInvalidate();
  EXPECT_EQ(AllVertices(Puzzle), Before);
  EXPECT_EQ(Puzzle.FParts.size(), 1u);
}

TEST(PuzzleBase, TransRotatesPartsAndAxesAndKeepsPositionsAboutTheSameAxis) {
  auto Puzzle = MakeCube(3);
  const int Corner = FindPart(*Puzzle, TVector(1, 1, 1));
  ASSERT_GE(Corner, 0);
  const TPartPosition Before = Puzzle->GetPartPosition(0, Corner);

  // About x itself: the x positions stay, the y axis turns to +z and the z axis to −y.
  Puzzle->Trans(TMatrix::GetRotateMatrix(TVector(1, 0, 0), kPi / 2));
  Puzzle->PositionsInvalidate();
  const TPartPosition After = Puzzle->GetPartPosition(0, Corner);
  EXPECT_EQ(After.iFrom, Before.iFrom);
  EXPECT_EQ(After.iTo, Before.iTo);
  EXPECT_TRUE(Puzzle->FAxes[1]->Line.NormVector.IsNear(TVector(0, 0, 1)));
  EXPECT_TRUE(Puzzle->FParts[Corner]->Contains(TVector(1, -1, 1)));

  // Only the listed axes move.
  Puzzle->TransAxes(TMatrix::GetRotateMatrix(TVector(0, 0, 1), kPi / 2), {Puzzle->FAxes[0].get()});
  EXPECT_TRUE(Puzzle->FAxes[0]->Line.NormVector.IsNear(TVector(0, 1, 0)));
  EXPECT_TRUE(Puzzle->FAxes[2]->Line.NormVector.IsNear(TVector(0, -1, 0)));
}

TEST(PuzzleBase, ATurnOfAnotherAxisIsSeenByTheNextQuery) {
  auto Puzzle = MakeCube(3);
  const int Corner = FindPart(*Puzzle, TVector(1, 1, 1));
  ASSERT_EQ(Puzzle->GetPartPosition(1, Corner).iFrom, 2);
  // A quarter turn of the right layer about +x carries +y to +z and +z to −y.
  ASSERT_TRUE(Puzzle->RotateLayer(0, 2, kPi / 2, false));
  EXPECT_EQ(Puzzle->GetPartPosition(1, Corner).iFrom, 0);
  EXPECT_EQ(Puzzle->GetPartPosition(2, Corner).iFrom, 2);
}

TEST(PuzzleBase, ClearEmptiesTheLists) {
  auto Puzzle = MakeCube(2);
  Puzzle->Header.Name = "Two";
  Puzzle->FTextures.push_back(std::make_unique<TTexture>());
  Puzzle->TPuzzleBase::Clear();
  EXPECT_TRUE(Puzzle->FParts.empty());
  EXPECT_TRUE(Puzzle->FAxes.empty());
  EXPECT_TRUE(Puzzle->FTextures.empty());
  EXPECT_EQ(Puzzle->Header, TPuzzleHeader());
}
