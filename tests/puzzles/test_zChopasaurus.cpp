// The three-fold magnetic class: its table of exact stops and its scramble, on a cube cut by
// the four planes square to its body diagonals.
#include <gtest/gtest.h>

#include <cmath>

#include "magnet_fixtures.h"
#include "puzzles/zChopasaurus.h"

namespace {

bool InTable(const std::vector<TReal>& Table, TReal a) {
  for (TReal e : Table)
    if (std::fabs(e - a) < 1e-12L) return true;
  return false;
}

TEST(Chopasaurus, TableHoldsTheCutAnglesAndTheirTriangleSymmetries) {
  TChopasaurus P;
  const auto& T = P.AvailableAngles;
  for (size_t i = 1; i < T.size(); ++i) EXPECT_GE(T[i] - T[i - 1], 1e-4L) << i;
  const TReal c = 2 * std::atan((std::sqrt(5.0L) - 2) / std::sqrt(3.0L));
  for (TReal x : {0.0L, 2 * c, kPi / 3, kPi / 3 - c})
    for (TReal y : {x, -x, x + 2 * kPi / 3, 2 * kPi / 3 - x, x - 2 * kPi / 3})
      EXPECT_TRUE(InTable(T, TUtils::PrivPi(y))) << x << " " << y;
  // Square symmetries are no stops of this class.
  EXPECT_FALSE(InTable(T, kPi / 2));
  EXPECT_NEAR(P.SnapToAvailable(kPi / 3 + 0.005L), kPi / 3, 1e-15L);
}

TEST(ChopasaurusScramble, StartShapeGetsThirdTurnsThenMagneticSteps) {
  TUtils::SetRandomSeed(31);
  TRecordingPuzzle<TChopasaurus> Cube;
  LoadMagnetFixture(Cube, "chopasaurus_cube.xml");
  ASSERT_EQ(Cube.AxesCount(), 4);
  ASSERT_TRUE(Cube.IsStartShape());
  Cube.Scramble();
  ASSERT_GT(Cube.Turns.size(), 201u);
  ASSERT_LE(Cube.Turns.size(), 201u + 1001u);
  int Moved = 0;
  for (size_t i = 0; i < Cube.Turns.size(); ++i) {
    const TRecordedTurn& T = Cube.Turns[i];
    if (i < 201) {
      EXPECT_EQ(FlagCount(T.Layers), 1) << i;
      EXPECT_TRUE(T.Angle == 2 * kPi / 3 || T.Angle == 4 * kPi / 3) << i << ": " << T.Angle;
      EXPECT_EQ(T.Offset, 0) << i;
    } else {
      // The turn takes the layers layer 0 drags along, and ends magnetic.
      EXPECT_NE(T.Offset, 0) << i;
      EXPECT_TRUE(T.Layers[0]) << i;
      EXPECT_NEAR(T.Residual, 0, 1e-9L) << i;
      if (std::fabs(T.Angle) > 1e-4L) ++Moved;
    }
  }
  EXPECT_GT(Moved, 0);
  EXPECT_EQ(Cube.AngleOffset, 0);
}

TEST(ChopasaurusScramble, OtherShapeSkipsTheThirdTurns) {
  TUtils::SetRandomSeed(32);
  TRecordingPuzzle<TChopasaurus> Cube;
  LoadMagnetFixture(Cube, "chopasaurus_cube.xml");
  Cube.RotateLayer(0, 1, 0.3L, false);
  ASSERT_FALSE(Cube.IsStartShape());
  Cube.Turns.clear();
  Cube.Scramble();
  ASSERT_LE(Cube.Turns.size(), 1001u);
  for (size_t i = 0; i < Cube.Turns.size(); ++i) EXPECT_NE(Cube.Turns[i].Offset, 0) << i;
}

}  // namespace
