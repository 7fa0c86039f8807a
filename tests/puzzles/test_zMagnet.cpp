// The magnetic snapping, its angle table, the loaded shape and its saved state, and the
// magnetic scramble, on a 2x2x2 cube whose unstickered inner faces meet every quarter turn.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "files/uLibrary.h"
#include "magnet_fixtures.h"
#include "model/uPuzzleUtils.h"
#include "model/uSelection.h"
#include "puzzles/zMagnet.h"
#include "support/PuzzleFixtures.h"

namespace {

constexpr TReal kDeg = kPi / 180;

TEST(Magnet, AngleTableIsNormalisedAscendingAndWithoutNearDuplicates) {
  TMagnet M;
  EXPECT_TRUE(M.AvailableAngles.empty());
  M.AddAvailableAngle(-kPi);
  ASSERT_EQ(M.AvailableAngles.size(), 1u);
  EXPECT_EQ(M.AvailableAngles[0], kPi);
  for (TReal a : {kPi / 2, kPi / 2, -1.0L, kPi / 2 + 5e-5L, 0.5L, 2 * kPi + 0.25L}) M.AddAvailableAngle(a);
  const std::vector<TReal> Expected = {-1.0L, 0.25L, 0.5L, kPi / 2, kPi};
  ASSERT_EQ(M.AvailableAngles.size(), Expected.size());
  for (size_t i = 0; i < Expected.size(); ++i) EXPECT_NEAR(M.AvailableAngles[i], Expected[i], 1e-15L) << i;
}

TEST(Magnet, SnapToAvailableCorrectsOnlyCloseAngles) {
  TMagnet M;
  for (TReal a : {0.0L, kPi / 2, kPi}) M.AddAvailableAngle(a);
  struct TCase {
    TReal In, Out;
  };
  const TCase Cases[] = {
      {0.009L, 0},                  // within 0.01: the exact stop
      {-0.009L, 0},
      {0.011L, 0.011L},             // farther: unchanged
      {kPi / 2 + 0.005L, kPi / 2},
      {-kPi + 0.004L, kPi},         // across the half turn
      {2 * kPi + 0.3L, 0.3L},       // normalised even when nothing is near
  };
  for (const TCase& C : Cases) EXPECT_NEAR(M.SnapToAvailable(C.In), C.Out, 1e-15L) << C.In;
}

class MagnetCube : public ::testing::Test {
 protected:
  void SetUp() override { LoadMagnetFixture(Cube, "magnet_cube.xml"); }
  // Draws the layer rotated by Al, as a drag does before the release, and asks for the stop.
  TReal Release(int AxisNo, const TLayerFlags& Layers, TReal Al) {
    Cube.TransLayers(Cube.FAxes[AxisNo]->GetRotateMatrix(Al), AxisNo, Layers);
    return Cube.GetTurningAngle(AxisNo, Layers, Al, -1000000, 1000000);
  }
  TMagnet Cube;
};

TEST_F(MagnetCube, LoadRecordsAxesAndStartShape) {
  EXPECT_EQ(Cube.ClassName(), "TMagnet");
  EXPECT_EQ(Cube.AxesCount(), 3);
  EXPECT_EQ(Cube.UniquePlanes(), 6);
  EXPECT_TRUE(Cube.IsStartShape());
  ASSERT_TRUE(Cube.RotateLayer(2, 1, kPi / 4, false));
  EXPECT_FALSE(Cube.IsStartShape());
  ASSERT_TRUE(Cube.RotateLayer(2, 1, kPi / 4, false));
  EXPECT_TRUE(Cube.IsStartShape());
  EXPECT_EQ(Cube.UniquePlanes(), 6);
}

TEST_F(MagnetCube, ReleasedTurnSnapsToNearestMagneticPosition) {
  struct TCase {
    int LayerNo;
    TReal Released, Expected;
  };
  const TCase Cases[] = {
      {1, 50 * kDeg, kPi / 2}, {1, 40 * kDeg, 0},        {1, -50 * kDeg, -kPi / 2},
      {1, 100 * kDeg, kPi / 2}, {0, 50 * kDeg, kPi / 2}, {0, -10 * kDeg, 0},
  };
  for (const TCase& C : Cases) {
    TMagnet Fresh;
    LoadMagnetFixture(Fresh, "magnet_cube.xml");
    TLayerFlags Layers(2, false);
    Layers[C.LayerNo] = true;
    Fresh.TransLayers(Fresh.FAxes[2]->GetRotateMatrix(C.Released), 2, Layers);
    EXPECT_NEAR(Fresh.GetTurningAngle(2, Layers, C.Released, -1000000, 1000000), C.Expected, 1e-9L)
        << "layer " << C.LayerNo << " released at " << C.Released / kDeg;
  }
}

TEST_F(MagnetCube, AngleOffsetPicksThePreferredPosition) {
  const TLayerFlags Top = {false, true};
  for (TReal Offset : {0.0L, 0.7L, kPi / 2, -kPi / 2, 0.9L, -0.9L, 3.0L}) {
    Cube.AngleOffset = Offset;
    const TReal Expected = std::fabs(Offset) < kPi / 4 ? 0 : std::copysign(kPi / 2, Offset);
    EXPECT_NEAR(Cube.GetTurningAngle(0, Top, 0, -1000000, 1000000), Expected, 1e-9L) << Offset;
  }
}

TEST_F(MagnetCube, ResultIsCorrectedToTheTable) {
  // 1/100 rad short of the quarter turn geometrically, but the table holds the exact stop.
  Cube.AddAvailableAngle(kPi / 2 - 0.004L);
  EXPECT_NEAR(Release(2, {false, true}, 80 * kDeg), kPi / 2 - 0.004L, 1e-12L);
}

TEST_F(MagnetCube, WithoutAlignablePlanesTheTurnStaysWhereReleased) {
  for (auto& Part : Cube.FParts)
    for (auto& Face : Part->Faces()) Face->Color = 0x808080;
  for (TReal Al : {0.3L, -1.2L, 2.9L}) EXPECT_EQ(Release(1, {true, false}, Al), Al) << Al;
}

TEST_F(MagnetCube, FacesWithoutAreaAreNoMagnets) {
  // An unstickered sliver on every piece: no normal, so it must not pose as a plane that aligns.
  for (auto& Part : Cube.FParts) Part->AddFace({0, 1});
  EXPECT_NEAR(Release(2, {false, true}, 50 * kDeg), kPi / 2, 1e-9L);
}

TEST_F(MagnetCube, SavedStateKeepsTheLoadedShape) {
  ASSERT_TRUE(Cube.RotateLayer(0, 1, kPi / 4, false));
  ASSERT_FALSE(Cube.IsStartShape());
  TMemoryStream Stream;
  TMagnet Copy;
  StreamCopy(Cube, Copy, Stream);
  // The class block closes the state: the axis count and the loaded shape, little-endian.
  ASSERT_GE(Stream.Size(), 8u);
  int32_t Tail[2];
  std::memcpy(Tail, Stream.Bytes().data() + Stream.Size() - 8, 8);
  EXPECT_EQ(Tail[0], 3);
  EXPECT_EQ(Tail[1], 6);
  EXPECT_EQ(Copy.AxesCount(), 3);
  EXPECT_EQ(Copy.UniquePlanes(), 6);
  // The load's finishing step must not take the scrambled shape for the start shape.
  EXPECT_FALSE(Copy.IsStartShape());
}

TEST(MagnetScramble, StartShapeGetsHalfTurnsThenMagneticSteps) {
  TUtils::SetRandomSeed(11);
  TRecordingPuzzle<TMagnet> Cube;
  LoadMagnetFixture(Cube, "magnet_cube.xml");
  Cube.Scramble();
  ASSERT_GT(Cube.Turns.size(), 101u);
  ASSERT_LE(Cube.Turns.size(), 101u + 501u);
  for (size_t i = 0; i < Cube.Turns.size(); ++i) {
    const TRecordedTurn& T = Cube.Turns[i];
    EXPECT_EQ(FlagCount(T.Layers), 1) << i;
    if (i < 101) {
      EXPECT_EQ(T.Angle, kPi) << i;
      EXPECT_EQ(T.Offset, 0) << i;
    } else {
      EXPECT_NE(T.Offset, 0) << i;
      EXPECT_TRUE(T.Layers[0]) << i;
      EXPECT_LT(OffGrid(T.Angle, kPi / 2), 1e-9L) << i << ": " << T.Angle;
      EXPECT_NEAR(T.Residual, 0, 1e-9L) << i;
    }
  }
  EXPECT_EQ(Cube.AngleOffset, 0);
  // Only quarter turns: the cube is still a cube.
  EXPECT_TRUE(Cube.IsStartShape());
}

TEST(MagnetScramble, OtherShapeSkipsTheHalfTurns) {
  TUtils::SetRandomSeed(12);
  TRecordingPuzzle<TMagnet> Cube;
  LoadMagnetFixture(Cube, "magnet_cube.xml");
  Cube.RotateLayer(2, 1, kPi / 4, false);
  Cube.Turns.clear();
  Cube.Scramble();
  ASSERT_LE(Cube.Turns.size(), 501u);
  for (size_t i = 0; i < Cube.Turns.size(); ++i) EXPECT_NE(Cube.Turns[i].Offset, 0) << i;
}

TEST(MagnetScramble, LayerThatCarriesTheAxesIsReplacedByTheOtherSide) {
  TUtils::SetRandomSeed(13);
  TRecordingPuzzle<TMagnet> Cube;
  LoadMagnetFixture(Cube, "magnet_cube.xml");
  // The bottom 30 degrees off: the x and y cuts are blocked, the half turns skipped, and the
  // magnetic positions of the bottom are 60 degrees one way and 30 the other, so a turn of the
  // top in the wrong direction would miss them.
  ASSERT_TRUE(Cube.RotateLayer(2, 0, kPi / 6, false));
  Cube.FAxes[2]->TurnAxesWithLayer = 0;
  Cube.Turns.clear();
  Cube.Scramble();
  ASSERT_FALSE(Cube.Turns.empty());
  for (size_t i = 0; i < Cube.Turns.size(); ++i) {
    const TRecordedTurn& T = Cube.Turns[i];
    EXPECT_EQ(T.AxisNo, 2) << i;
    EXPECT_EQ(T.Layers, TLayerFlags({false, true})) << i;
    EXPECT_NEAR(T.Residual, 0, 1e-9L) << i;
  }
  // The axes never moved.
  EXPECT_LT(Cube.FAxes[0]->Line.NormVector.ModSubtract(TVector(1, 0, 0)), 1e-12L);
}

TEST(MagnetScramble, SameSeedSameScramble) {
  std::vector<TVector> Shapes[2];
  for (auto& Shape : Shapes) {
    TUtils::SetRandomSeed(5);
    TMagnet Cube;
    LoadMagnetFixture(Cube, "magnet_cube.xml");
    Cube.Scramble();
    Shape = AllVertices(Cube);
  }
  EXPECT_EQ(MaxDifference(Shapes[0], Shapes[1]), 0);
}

TEST(MagnetClass, CreatesTMagnetByName) {
  TLibrary::RegisterPuzzleClass(TMagnetClass());
  EXPECT_EQ(TLibrary::GetPuzzleClassByName("tmagnet").Create()->ClassName(), "TMagnet");
}

}  // namespace
