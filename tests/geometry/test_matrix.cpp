// Matrices under the row-vector convention: rotation sense, composition order, W = 0.
#include <gtest/gtest.h>

#include "geometry/uMatrix.h"

namespace {

// Compares with the tolerance of IsNear, since rotations by kPi / 2 leave tiny remainders where
// exact zeros are expected. What names the failing case.
void ExpectNear(const TVector& Actual, const TVector& Expected, const char* What) {
  EXPECT_TRUE(Actual.IsNear(Expected)) << What << ": got (" << (double)Actual.x() << ", " << (double)Actual.y()
                                       << ", " << (double)Actual.z() << ")";
}

}  // namespace

TEST(Matrix, RotateMoveScale) {
  const auto Rz = TMatrix::GetRotateMatrix(TVector(0, 0, 1), kPi / 2);
  struct Case {
    const char* Name;
    T4x4Matrix M;
    TVector In, Want;
  } Cases[] = {
      {"rotate x", Rz, {1, 0, 0}, {0, 1, 0}},
      {"rotate y", Rz, {0, 1, 0}, {-1, 0, 0}},
      {"rotate about x", TMatrix::GetRotateMatrix(1, 0, 0, kPi / 2), {0, 1, 0}, {0, 0, 1}},
      {"move", TMatrix::GetMoveMatrix({1, 2, 3}), {0, 0, 0}, {1, 2, 3}},
      {"scale", TMatrix::GetScaleMatrix(2, 3, 4), {1, 1, 1}, {2, 3, 4}},
      {"identity", TMatrix::SingleMatrix(), {5, 6, 7}, {5, 6, 7}},
      // Mult(A, B) applies A first: rotate (1,0,0) to (0,1,0), then move by (1,2,3).
      {"rotate then move", TMatrix::Mult(Rz, TMatrix::GetMoveMatrix({1, 2, 3})), {1, 0, 0}, {1, 3, 3}},
      {"move then rotate", TMatrix::Mult(TMatrix::GetMoveMatrix({1, 2, 3}), Rz), {1, 0, 0}, {-2, 2, 3}},
  };
  // The last two cases show that order matters: moving (1, 0, 0) first gives (2, 2, 3), which the
  // quarter turn takes to (-2, 2, 3), whereas rotating first ends at (1, 3, 3).
  for (const auto& C : Cases) ExpectNear(TMatrix::VectorMul(C.M, C.In), C.Want, C.Name);
}

TEST(Matrix, VectorMulDividesByW) {
  T4x4Matrix M = TMatrix::SingleMatrix();
  M(3, 3) = 2;
  // W is 2 here, so (2, 4, 6) is halved.
  ExpectNear(TMatrix::VectorMul(M, {2, 4, 6}), {1, 2, 3}, "divided by W");
  M(3, 3) = 0;
  M(0, 3) = 0;  // W = x·0 + 0 = 0 for every point
  // With W = 0 there is nothing to divide by, and the result is exactly the zero vector.
  EXPECT_EQ(TMatrix::VectorMul(M, {1, 2, 3}), TVector(0, 0, 0));
}

TEST(Matrix, MultIsOrdinaryProduct) {
  const auto A = TMatrix::GetRotateMatrix(TVector(0.6L, 0, 0.8L), 0.7L);
  const auto I = TMatrix::SingleMatrix();
  // Exact equality is fair here: multiplying by 1 and adding zeros rounds nothing.
  EXPECT_EQ(TMatrix::Mult(A, I), A);
  EXPECT_EQ(TMatrix::Mult(I, A), A);
  // A rotation and its inverse compose to the identity.
  const auto B = TMatrix::Mult(A, TMatrix::GetRotateMatrix(TVector(0.6L, 0, 0.8L), -0.7L));
  // The axis has unit length (0.36 + 0.64 = 1). The product is rounded, hence the tolerance.
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_NEAR((double)B(r, c), r == c ? 1.0 : 0.0, 1e-15) << r << "," << c;
}
