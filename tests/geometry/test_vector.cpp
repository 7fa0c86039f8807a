// Vectors, lines and planes: operators, tolerances at their boundaries, element access errors.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geometry/uErrors.h"
#include "geometry/uGeometryUtils.h"
#include "geometry/uLine.h"
#include "geometry/uPlane.h"
#include "geometry/uVector.h"

namespace {

// Passes while the summed component differences stay below 1e-4, the IsNear bound, so a smaller
// error does not show here. What names the case in the failure text.
void ExpectNear(const TVector& Actual, const TVector& Expected, const char* What) {
  EXPECT_TRUE(Actual.IsNear(Expected)) << What << ": got (" << (double)Actual.x() << ", " << (double)Actual.y()
                                       << ", " << (double)Actual.z() << ")";
}

}  // namespace

TEST(Vector, Operators) {
  const TVector A(1, 2, 3);
  const TVector B(4, 5, 6);
  struct Case {
    const char* Name;
    TVector Got, Want;
  } Cases[] = {
      {"-A", -A, {-1, -2, -3}},
      {"A+B", A + B, {5, 7, 9}},
      {"A+s", A + 1.0L, {2, 3, 4}},
      {"s+A", 1.0L + A, {2, 3, 4}},
      {"A-B", A - B, {-3, -3, -3}},
      {"s-A", 10.0L - A, {9, 8, 7}},
      {"A-s", A - 1.0L, {0, 1, 2}},
      {"AxB", A * B, {-3, 6, -3}},
      {"A*s", A * 2.0L, {2, 4, 6}},
      {"s*A", 2.0L * A, {2, 4, 6}},
      {"A/s", A / 2.0L, {0.5, 1, 1.5}},
      {"A/B", B / A, {4, 2.5, 2}},
  };
  for (const auto& C : Cases) ExpectNear(C.Got, C.Want, C.Name);
  // 1*4 + 2*5 + 3*6 = 32. The inputs are small whole numbers, so these results can be compared
  // exactly.
  EXPECT_EQ(A.ScalarMult(B), 32);
  EXPECT_EQ(TVector(3, 4, 0).GetAbs(), 5);
  EXPECT_EQ(A.SumOfSquares(), 14);
  EXPECT_EQ(A.SumOfElments(), 6);
  // The length of the difference: (-3, -4, 0) gives 5.
  EXPECT_EQ(TVector(1, 1, 1).ModSubtract(TVector(4, 5, 1)), 5);
  // Cross product follows the right-hand rule.
  ExpectNear(TVector(1, 0, 0) * TVector(0, 1, 0), {0, 0, 1}, "x cross y");
}

TEST(Vector, ElementAccess) {
  TVector V(1, 2, 3);
  for (uint16_t i = 0; i < 3; ++i) EXPECT_EQ(V[i], i + 1);
  V[1] = 7;
  EXPECT_EQ(V.y(), 7);
  EXPECT_THROW(V[3] = 1, EMathError);
  // The const reference selects the read-only operator[], which has its own bounds check to test.
  // The write above went through the other overload.
  const TVector& C = V;
  try {
    (void)C[3];
    FAIL() << "element 3 must not be readable";
  } catch (const EMathError& E) {
    EXPECT_STREQ(E.what(), "TVector: Element is not accessible");
  }
  EXPECT_EQ(TVector::Count, 3);
}

TEST(Vector, FromArray) {
  const std::vector<TReal> Four{1, 2, 3, 4};
  // A longer array is accepted and its first three values are used; an array that is too short
  // throws instead.
  EXPECT_EQ(TVector(Four), TVector(1, 2, 3));
  const std::vector<TReal> Two{1, 2};
  EXPECT_THROW(TVector{std::span<const TReal>(Two)}, EMathError);
  TVector V;
  V.Assign(TAbstractVector{7, 8, 9});
  EXPECT_EQ(V, TVector(7, 8, 9));
  V.Fill(2);
  EXPECT_EQ(V, TVector(2, 2, 2));
}

TEST(Vector, NearnessSumsTheDifferences) {
  const TVector O(0, 0, 0);
  EXPECT_FALSE(O.IsNear({0.00006L, 0.00005L, 0}));  // each below 1e-4, the sum is not
  EXPECT_TRUE(O.IsNear({0.00003L, 0.00003L, 0.00003L}));
  EXPECT_FALSE(O.IsNear({0.0001L, 0, 0}));  // strict
  // The opposite test sums the two vectors component by component: 0 + 0 + 0.00005 is below 1e-4.
  EXPECT_TRUE(TVector(1, 2, 3).IsNearOpposite({-1, -2, -3.00005L}));
  EXPECT_FALSE(TVector(1, 2, 3).IsNearOpposite({1, 2, 3}));
}

TEST(Vector, NormalizeLeavesUnitVectorsAlone) {
  // The z part adds only 1e-22 to the squared length, too little to cause a rescale, so the stored
  // components must come back exactly equal.
  TVector V(1, 0, 0.00000000001L);
  const TVector Before = V;
  V.Normalize();
  EXPECT_EQ(V.FData, Before.FData);
  const TVector N = TVector(3, 0, 4).Norm();
  EXPECT_NEAR((double)N.x(), 0.6, 1e-15);
  EXPECT_NEAR((double)N.z(), 0.8, 1e-15);
  // A zero vector has no direction: Norm answers NaN and does not throw, so callers must catch
  // that case themselves.
  EXPECT_TRUE(std::isnan((double)TVector(0, 0, 0).Norm().x()));
}

TEST(Line, TransNearAndDistance) {
  TLine L = MakeLine({1, 0, 0}, {0, 0, 1});
  // The offset from the line is (3, 4) across its direction, hence 5; the 9 along z does not
  // count.
  EXPECT_NEAR((double)PointToLineDistance(L, {4, 4, 9}), 5, 1e-15);
  L.Trans(TMatrix::GetMoveMatrix({0, 1, 0}));
  ExpectNear(L.BaseVector, {1, 1, 0}, "moved base");
  ExpectNear(L.NormVector, {0, 0, 1}, "direction kept");
  // The base point lies 7 further along the same line. Nearness compares the lines themselves, not
  // their base points.
  const TLine Other = MakeLine({1, 1, 7}, {0, 0, 1});
  EXPECT_TRUE(L.isNear(Other));
  EXPECT_FALSE(L.isNearOpposite(Other));
  EXPECT_TRUE(L.isNearOpposite(MakeLine({1, 1, -3}, {0, 0, -1})));
  EXPECT_FALSE(L.isNear(MakeLine({1, 1.0002L, 0}, {0, 0, 1})));  // parallel but apart
}

TEST(Plane, NearOppositeAndTurnRound) {
  const TPlane P = MakePlane({0, 0, 1}, 2);
  // The distance tolerance lies between 3e-7 and 5e-7, far tighter than the 1e-4 used for vectors.
  EXPECT_FALSE(P.IsNear(MakePlane({0, 0, 1}, 2.0000005L)));
  EXPECT_TRUE(P.IsNear(MakePlane({0, 0, 1}, 2.0000003L)));
  TPlane Q = P;
  Q.TurnRound();
  EXPECT_TRUE(P.IsOpposite(Q));
  // Turning round swaps the sides of the same plane: the point is at 5 - 2 = 3 from P and at -3
  // from Q.
  EXPECT_EQ(Q.DistanceToPoint({0, 0, 5}), -P.DistanceToPoint({0, 0, 5}));
  Q.TurnRound();
  EXPECT_EQ(Q.NormVect, P.NormVect);
  EXPECT_EQ(Q.NormDistance, P.NormDistance);
  EXPECT_EQ(P.DistanceToPoint({7, 7, 5}), 3);
  EXPECT_NEAR((double)PlanePointDistance(P, {7, 7, 5}), 3, 1e-15);
}

TEST(Plane, TransByRigidMotion) {
  TPlane P = MakePlane({1, 0, 0}, 1);
  // Mult applies its left matrix first. The plane x = 1 turns into y = 1, then moves by 3 to y =
  // 4. In the other order the move would slide the plane along itself and the distance would stay
  // 1.
  P.Trans(TMatrix::Mult(TMatrix::GetRotateMatrix(TVector(0, 0, 1), kPi / 2), TMatrix::GetMoveMatrix({0, 3, 0})));
  ExpectNear(P.NormVect, {0, 1, 0}, "rotated normal");
  EXPECT_NEAR((double)P.NormDistance, 4, 1e-12);
}
