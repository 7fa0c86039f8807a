// T4x4Matrix and TMatrix: homogeneous 4x4 transforms applied to row vectors (v·M), so the
// translation lives in row 3 and Mult(A, B) means "A first, then B".
#pragma once

#include <array>

#include "geometry/uVector.h"

struct T4x4Matrix {
  std::array<std::array<TReal, 4>, 4> M{};  // [row][column]

  TReal& operator()(int Row, int Col) { return M[Row][Col]; }
  TReal operator()(int Row, int Col) const { return M[Row][Col]; }
  bool operator==(const T4x4Matrix&) const = default;
};

class TMatrix {
 public:
  TMatrix() = delete;

  static T4x4Matrix SingleMatrix();
  static T4x4Matrix GetScaleMatrix(TReal Dx, TReal Dy, TReal Dz);
  static T4x4Matrix GetMoveMatrix(const TVector& V);
  // Rotation by Angle about the line through the origin with direction n (used as given:
  // callers pass unit vectors). Positive angles turn counter-clockwise seen from n's tip.
  static T4x4Matrix GetRotateMatrix(TReal Nx, TReal Ny, TReal Nz, TReal Angle);
  static T4x4Matrix GetRotateMatrix(const TVector& N, TReal Angle);
  static T4x4Matrix Mult(const T4x4Matrix& A, const T4x4Matrix& B);
  // (x, y, z, 1)·M divided by W; the zero vector when W is exactly 0.
  static TVector VectorMul(const T4x4Matrix& M, const TVector& V);
};
