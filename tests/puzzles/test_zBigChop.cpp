// The diagonal-chop class: its table of exact stops and its three-phase scramble, on a 2x2x2
// cube of that class whose inner faces meet every quarter turn.
#include <gtest/gtest.h>

#include <cmath>

#include "magnet_fixtures.h"
#include "puzzles/zBigChop.h"

namespace {

// Ascending in (−π, π], neighbours at least 1e-4 apart.
void ExpectWellFormedTable(const std::vector<TReal>& Table) {
  // Asserted, because front and back are undefined on an empty vector.
  ASSERT_FALSE(Table.empty());
  // Only the lower end is exclusive, so a half turn has one entry, π, and not a second one at -π.
  EXPECT_GT(Table.front(), -kPi);
  EXPECT_LE(Table.back(), kPi);
  for (size_t i = 1; i < Table.size(); ++i) EXPECT_GE(Table[i] - Table[i - 1], 1e-4L) << i;
}

// The 1e-12 tolerance is far below the 1e-4 spacing of the table, so a match means one particular
// stop.
bool InTable(const std::vector<TReal>& Table, TReal a) {
  for (TReal e : Table)
    if (std::fabs(e - a) < 1e-12L) return true;
  return false;
}

TEST(BigChop, TableHoldsTheChopAnglesAndTheirSquareSymmetries) {
  TBigChop P;
  ExpectWellFormedTable(P.AvailableAngles);
  const TReal a = std::atan(2.0L), b = std::asin(2.0L / 3);
  for (TReal x : {0.0L, a, b, a - b, a + b, 2 * a, 2 * b})
    for (TReal y : {x, -x, kPi / 2 - x, x - kPi / 2, kPi - x})
      EXPECT_TRUE(InTable(P.AvailableAngles, TUtils::PrivPi(y))) << x << " " << y;
  EXPECT_FALSE(InTable(P.AvailableAngles, 0.75L));
}

TEST(BigChop, SnapsNearTheChopAngles) {
  TBigChop P;
  const TReal b = std::asin(2.0L / 3);
  // b is about 0.7297, so 0.7302 lies some 0.0005 away and snaps, while 0.75, about 0.02 away,
  // must come back unchanged.
  EXPECT_NEAR(P.SnapToAvailable(0.7302L), b, 1e-15L);
  EXPECT_NEAR(P.SnapToAvailable(-0.7302L), -b, 1e-15L);
  EXPECT_NEAR(P.SnapToAvailable(0.75L), 0.75L, 1e-15L);
}

TEST(BigChopScramble, StartShapeGetsHalfThenQuarterTurnsThenMagneticSteps) {
  TUtils::SetRandomSeed(21);
  TRecordingPuzzle<TBigChop> Cube;
  LoadMagnetFixture(Cube, "bigchop_cube.xml");
  EXPECT_EQ(Cube.ClassName(), "TBigChop");
  Cube.Scramble();
  // The first two phases make 201 half turns and 1001 quarter turns, 1202 together; the third adds
  // at least one and at most 2001 steps.
  ASSERT_GT(Cube.Turns.size(), 1202u);
  ASSERT_LE(Cube.Turns.size(), 1202u + 2001u);
  for (size_t i = 0; i < Cube.Turns.size(); ++i) {
    const TRecordedTurn& T = Cube.Turns[i];
    EXPECT_EQ(FlagCount(T.Layers), 1) << i;
    if (i < 1202) {
      EXPECT_EQ(T.Angle, i < 201 ? kPi : kPi / 2) << i;
      EXPECT_EQ(T.Offset, 0) << i;
    } else {
      // A preferred correction is in force only in the third phase, and TRecordingPuzzle measures
      // Residual only when it is nonzero.
      EXPECT_NE(T.Offset, 0) << i;
      EXPECT_TRUE(T.Layers[0]) << i;
      EXPECT_LT(OffGrid(T.Angle, kPi / 2), 1e-9L) << i;
      EXPECT_NEAR(T.Residual, 0, 1e-9L) << i;
    }
  }
  EXPECT_TRUE(Cube.IsStartShape());
}

TEST(BigChopScramble, OtherShapeStartsWithTheQuarterTurns) {
  TUtils::SetRandomSeed(22);
  TRecordingPuzzle<TBigChop> Cube;
  LoadMagnetFixture(Cube, "bigchop_cube.xml");
  Cube.RotateLayer(1, 0, kPi / 4, false);
  // Drops whatever the preparing turn recorded, so that index 0 is the scramble's first turn.
  Cube.Turns.clear();
  Cube.Scramble();
  ASSERT_GT(Cube.Turns.size(), 1001u);
  for (size_t i = 0; i < Cube.Turns.size(); ++i) {
    if (i < 1001) {
      EXPECT_EQ(Cube.Turns[i].Angle, kPi / 2) << i;
    }
    // Compares two truth values: the offset must be zero for turns 0 to 1000 and nonzero from 1001
    // on.
    EXPECT_EQ(Cube.Turns[i].Offset == 0, i < 1001) << i;
  }
}

}  // namespace
