// The cube a definition without pieces gets: 26 pieces of a 3x3x3 cube of edge 1 with their
// colours, three quarter-turn axes; a definition with pieces keeps its own.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "puzzles/special_class_loading.h"
#include "puzzles/zKCube.h"
#include "support/PuzzleFixtures.h"

namespace {

// Loads definitions with and without pieces and checks what the puzzle holds once loading is done.
// Without pieces, AfterLoadEvent supplies both pieces and axes, so the tests measure the generated
// geometry, count its stickers and turn its layers. With pieces, the definition's own parts and
// axes must come through untouched.
TEST(KCube, ADefinitionWithoutPiecesGetsTheStandardCube) {
  auto Puzzle = LoadAs<TKCube>(KCubeClass(), "kcube.xml");
  ASSERT_TRUE(Puzzle);
  EXPECT_EQ(Puzzle->ClassName(), "TKCube");
  EXPECT_EQ(Puzzle->FParts.size(), 26u);
  // Centred on the origin, a cube of edge 1 reaches 0.5 each way; the 1e-9 allows for rounding.
  for (const auto& Part : Puzzle->FParts)
    for (const TVector& V : Part->Vertices())
      for (TReal c : {V.x(), V.y(), V.z()}) EXPECT_LE(std::fabs(c), 0.5L + 1e-9L);

  ASSERT_EQ(Puzzle->FAxes.size(), 3u);
  const TVector Directions[] = {TVector(1, 0, 0), TVector(0, 1, 0), TVector(0, 0, 1)};
  for (int a = 0; a < 3; ++a) {
    const TAxis& Axis = *Puzzle->FAxes[a];
    EXPECT_TRUE(Axis.Line.NormVector.IsNear(Directions[a])) << "axis " << a;
    ASSERT_EQ(Axis.Layers.size(), 3u) << "axis " << a;
    // The cuts split the edge into thirds: 0.5 - 1/3 = 1/6 on either side of the centre.
    EXPECT_NEAR(double(Axis.Layers[1]->DistanceFrom), -1.0 / 6, 1e-9) << "axis " << a;
    EXPECT_NEAR(double(Axis.Layers[1]->DistanceTo), 1.0 / 6, 1e-9) << "axis " << a;
    for (const auto& Layer : Axis.Layers) {
      EXPECT_NEAR(double(Layer->TurningAngle()), double(kPi / 2), 1e-12) << "axis " << a;
      EXPECT_FALSE(Layer->Fixed) << "axis " << a;
    }
  }
}

TEST(KCube, EachSideShowsNineStickersOfItsColour) {
  auto Puzzle = LoadAs<TKCube>(KCubeClass(), "kcube.xml");
  ASSERT_TRUE(Puzzle);
  const std::map<TColor, TVector> SideOfColour = {
      {200, TVector(-1, 0, 0)},      {688383, TVector(1, 0, 0)},  {13107200, TVector(0, -1, 0)},
      {38400, TVector(0, 1, 0)},     {65535, TVector(0, 0, -1)},  {16777215, TVector(0, 0, 1)},
  };
  std::map<TColor, int> Stickers;
  for (const auto& Part : Puzzle->FParts)
    for (const auto& Face : Part->Faces()) {
      // Colour -1 marks a face without a sticker. Any other colour must be in the map, and the
      // assertion below ends the test before a missing entry is dereferenced.
      if (Face->Color == -1) continue;
      ++Stickers[Face->Color];
      const auto Side = SideOfColour.find(Face->Color);
      ASSERT_NE(Side, SideOfColour.end()) << "colour " << Face->Color;
      EXPECT_TRUE(Face->GetNorm().IsNear(Side->second)) << "colour " << Face->Color;
    }
  ASSERT_EQ(Stickers.size(), 6u);
  for (const auto& [Colour, Count] : Stickers) EXPECT_EQ(Count, 9) << "colour " << Colour;
}

TEST(KCube, TheGeneratedCubeTurnsInQuarterTurns) {
  auto Puzzle = LoadAs<TKCube>(KCubeClass(), "kcube.xml");
  ASSERT_TRUE(Puzzle);
  const std::vector<TVector> Start = AllVertices(*Puzzle);
  for (int Axis = 0; Axis < 3; ++Axis) {
    // 1.4 radians is short of a quarter turn, about 1.5708, yet the recorded turn must hold the
    // full quarter.
    ASSERT_TRUE(Puzzle->MacroRotateLayers(Axis, {false, false, true}, 1.4L)) << "axis " << Axis;
    EXPECT_NEAR(double(Puzzle->UndoStack.back()->Angle), double(kPi / 2), 1e-9) << "axis " << Axis;
  }
  // Undo returns false once no turn is left, which ends the loop.
  while (Puzzle->Undo(false)) {
  }
  EXPECT_LT(MaxDifference(AllVertices(*Puzzle), Start), 1e-9);
}

TEST(KCube, ADefinitionWithPiecesKeepsThem) {
  auto Puzzle = LoadAs<TKCube>(KCubeClass(), "kcube_own.xml");
  ASSERT_TRUE(Puzzle);
  ASSERT_EQ(Puzzle->FParts.size(), 2u);
  ASSERT_EQ(Puzzle->FAxes.size(), 1u);
  EXPECT_EQ(Puzzle->FAxes[0]->Layers.size(), 2u);
  // An x of -1 lies outside the generated cube, so these corners can only come from the
  // definition.
  EXPECT_EQ(Puzzle->FParts[0]->Vertices().front(), TVector(-1, -0.5, -0.5));
  EXPECT_EQ(Puzzle->FParts[1]->Vertices().back(), TVector(0, 0.5, 0.5));
}

TEST(KCube, TheGeneratedCubeBringsItsOwnAxes) {
  TKCube Puzzle;
  // A z axis put in beforehand must be replaced, not joined: three axes remain, and the first
  // points along x.
  auto Stray = std::make_unique<TAxis>(TVector(0, 0, 1));
  Stray->CreateLayers({0.3L});
  Puzzle.FAxes.push_back(std::move(Stray));
  Puzzle.AfterLoadEvent();
  EXPECT_EQ(Puzzle.FParts.size(), 26u);
  ASSERT_EQ(Puzzle.FAxes.size(), 3u);
  EXPECT_TRUE(Puzzle.FAxes[0]->Line.NormVector.IsNear(TVector(1, 0, 0)));
}

}  // namespace
