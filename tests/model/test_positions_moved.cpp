// Refreshing only the moved parts' positions after a turn must give the same table as
// recomputing everything, whatever sequence of turns, undos and whole-puzzle moves led there.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "geometry/uMatrix.h"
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

// A part's layers along an axis the plain way: the extremes of v·N (of the one coordinate an
// axis along a coordinate direction measures), then a walk over the layer boundaries.
TPartPosition PlainPosition(const TAxis& Axis, const TPart& Part) {
  const TVector& N = Axis.Line.NormVector;
  const TReal B = Axis.Line.BaseVector.ScalarMult(N);
  const int Last = static_cast<int>(Axis.Layers.size()) - 1;
  const auto& V = Part.Vertices();
  if (V.empty() || Last < 0) return {0, -1};
  const int Nonzero = (N.x() != 0) + (N.y() != 0) + (N.z() != 0);
  const int c = N.x() != 0 ? 0 : (N.y() != 0 ? 1 : 2);
  auto Along = [&](const TVector& P) { return Nonzero == 1 ? P.FData[c] * N.FData[c] : P.ScalarMult(N); };
  TReal DMin = Along(V[0]), DMax = DMin;
  for (const TVector& P : V) {
    const TReal D = Along(P);
    if (D < DMin) DMin = D;
    if (D > DMax) DMax = D;
  }
  DMin -= B;
  DMax -= B;
  TPartPosition Result{0, Last};
  for (int k = 1; k <= Last && Axis.Layers[k]->DistanceFrom < DMin + 1e-4L; ++k) Result.iFrom = k;
  for (int k = Last - 1; k >= 0 && Axis.Layers[k]->DistanceTo > DMax - 1e-4L; --k) Result.iTo = k;
  return Result;
}

}  // namespace

// The table is computed on the bits of the coordinates and counts boundaries instead of walking
// them; whatever the coordinates hold, it must place every part where the plain way does.
TEST(PositionsMoved, OddCoordinatesArePlacedAsThePlainWayPlacesThem) {
  const TReal Inf = std::numeric_limits<TReal>::infinity();
  const TReal NaN = std::numeric_limits<TReal>::quiet_NaN();
  const TReal Tiny = std::numeric_limits<TReal>::denorm_min();
  const std::vector<std::vector<TReal>> Coordinates = {
      {-0.0L, 0.0L},       {0.0L, -0.0L, 0.5L}, {Tiny, -Tiny},  {-1 - 1e-4L, -1 + 1e-4L}, {-Inf, 0},
      {0, Inf},            {NaN, 1},            {1, NaN, -2},   {-2.5L, -1.5L, -2},        {1e300L, -1e300L},
      {0.25L, 0.25L},      {-0.9999L, 1.0001L}, {3, 2, 1, 0, -1}};
  TPuzzle P;
  const TVector Directions[] = {MakeVector(1, 0, 0), MakeVector(-1, 0, 0), MakeVector(0.6L, 0, 0.8L),
                                MakeVector(0, 0, 1)};
  for (const TVector& Direction : Directions) {
    auto Axis = std::make_unique<TAxis>(MakeVector(0, 0, 0.5L), Direction);
    Axis->CreateLayers({-1, 0, 1});
    P.FAxes.push_back(std::move(Axis));
  }
  // Boundaries out of order (only a damaged document gives such): the walk stops early.
  auto Unordered = std::make_unique<TAxis>(MakeVector(1, 0, 0));
  Unordered->CreateLayers({-1, 0, 1});
  std::swap(Unordered->Layers[1]->DistanceFrom, Unordered->Layers[2]->DistanceFrom);
  P.FAxes.push_back(std::move(Unordered));
  for (const auto& Values : Coordinates) {
    auto Part = std::make_unique<TPart>();
    // The values as x, as z, and mixed with a fixed other coordinate.
    for (const TReal x : Values) Part->Vertices().push_back(MakeVector(x, 0.5L, x));
    P.FParts.push_back(std::move(Part));
  }
  // Axes found where they were before place their parts by thresholds on the coordinates' bits
  // from the second refresh on: the later passes check those.
  for (int Pass = 0; Pass < 3; ++Pass) {
    P.PositionsInvalidate();
    for (size_t a = 0; a < P.FAxes.size(); ++a)
      for (size_t p = 0; p < P.FParts.size(); ++p) {
        const TPartPosition Expected = PlainPosition(*P.FAxes[a], *P.FParts[p]);
        const TPartPosition Actual = P.GetPartPosition(static_cast<int>(a), static_cast<int>(p));
        EXPECT_EQ(Actual.iFrom, Expected.iFrom) << "pass " << Pass << ", axis " << a << ", part " << p;
        EXPECT_EQ(Actual.iTo, Expected.iTo) << "pass " << Pass << ", axis " << a << ", part " << p;
      }
  }
}

// A turn about z keeps every z, so the parts it moves keep their places along z; but a vertex
// at infinity comes out of it with z = ∞·0, not a number, and its part must be placed anew.
TEST(PositionsMoved, AVertexAtInfinityIsPlacedAnewAlongTheTurningAxis) {
  auto P = MakeCube(3);
  auto Q = MakeCube(3);
  const TVector Far = MakeVector(std::numeric_limits<TReal>::infinity(), 0.5L, -1.5L);
  // First, so that the not-a-number becomes the part's extent along z.
  for (auto* X : {P.get(), Q.get()}) {
    auto& V = X->FParts[0]->Vertices();
    V.insert(V.begin(), Far);
    X->PositionsInvalidate();
  }
  Table(*P);
  const int Layer = P->GetPartPosition(2, 0).iFrom;
  ASSERT_TRUE(P->RotateLayer(2, Layer, kPi, false));
  ASSERT_TRUE(Q->RotateLayer(2, Layer, kPi, false));
  ASSERT_NE(P->FParts[0]->Vertices()[0].z(), P->FParts[0]->Vertices()[0].z());
  ExpectSameTable(*P, *Q, "after the half turn");
}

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

// The turn reuses the moving parts its slice check found; a turn hook that moves a part into the
// turning layer in between must make it find them again.
class TShiftingPuzzle : public TPuzzle {
 public:
  int ShiftPart = -1;
  void DoRotateLayers(int AxisNo, const TLayerFlags& Layers, TReal Al) override {
    if (ShiftPart >= 0) {
      FParts[ShiftPart]->Trans(TMatrix::GetMoveMatrix(MakeVector(1, 0, 0)));
      PositionsInvalidate();
      ShiftPart = -1;
    }
    TPuzzle::DoRotateLayers(AxisNo, Layers, Al);
  }
};

TEST(PositionsMoved, APartMovedByATurnHookIsTurnedWithItsNewLayer) {
  TShiftingPuzzle P;
  BuildCube(P, 3);
  const int Corner = FindPart(P, MakeVector(-1, -1, -1));
  ASSERT_GE(Corner, 0);
  ASSERT_EQ(P.GetPartPosition(0, Corner).iFrom, 0);
  P.ShiftPart = Corner;
  ASSERT_TRUE(P.RotateLayer(0, 1, kPi / 2, false));
  ASSERT_EQ(P.GetPartPosition(0, Corner).iFrom, 1);
  const auto& Moving = P.MovingParts().Parts();
  EXPECT_NE(std::find(Moving.begin(), Moving.end(), P.FParts[Corner].get()), Moving.end());
  EXPECT_EQ(Moving.size(), 10u);
}
