/*
 * Builds, combines and applies row-vector transforms: the builders start from SingleMatrix and
 * overwrite only the cells they need, Mult chains the results and VectorMul applies one to a
 * point.
 */
#include "geometry/uMatrix.h"

#include <cmath>

T4x4Matrix TMatrix::SingleMatrix() {
  T4x4Matrix R;
  for (int i = 0; i < 4; ++i) R.M[i][i] = 1;
  return R;
}

T4x4Matrix TMatrix::GetScaleMatrix(TReal Dx, TReal Dy, TReal Dz) {
  T4x4Matrix R = SingleMatrix();
  R.M[0][0] = Dx;
  R.M[1][1] = Dy;
  R.M[2][2] = Dz;
  return R;
}

T4x4Matrix TMatrix::GetMoveMatrix(const TVector& V) {
  T4x4Matrix R = SingleMatrix();
  R.M[3][0] = V.FData[0];
  R.M[3][1] = V.FData[1];
  R.M[3][2] = V.FData[2];
  return R;
}

// Axis-angle form; n must have unit length, or the result also distorts. With n = (0, 0, 1) and a
// quarter turn, c = 0 and s = 1, so row 0 becomes (0, 1, 0) and the x axis turns into y.
T4x4Matrix TMatrix::GetRotateMatrix(TReal Nx, TReal Ny, TReal Nz, TReal Angle) {
  const TReal c = std::cos(Angle);
  const TReal s = std::sin(Angle);
  const TReal t = 1 - c;
  T4x4Matrix R = SingleMatrix();
  R.M[0][0] = t * Nx * Nx + c;
  R.M[0][1] = t * Nx * Ny + s * Nz;
  R.M[0][2] = t * Nx * Nz - s * Ny;
  R.M[1][0] = t * Nx * Ny - s * Nz;
  R.M[1][1] = t * Ny * Ny + c;
  R.M[1][2] = t * Ny * Nz + s * Nx;
  R.M[2][0] = t * Nx * Nz + s * Ny;
  R.M[2][1] = t * Ny * Nz - s * Nx;
  R.M[2][2] = t * Nz * Nz + c;
  return R;
}

T4x4Matrix TMatrix::GetRotateMatrix(const TVector& N, TReal Angle) {
  return GetRotateMatrix(N.FData[0], N.FData[1], N.FData[2], Angle);
}

T4x4Matrix TMatrix::Mult(const T4x4Matrix& A, const T4x4Matrix& B) {
  T4x4Matrix R;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      TReal Sum = 0;
      for (int k = 0; k < 4; ++k) Sum += A.M[i][k] * B.M[k][j];
      R.M[i][j] = Sum;
    }
  return R;
}

TVector TMatrix::VectorMul(const T4x4Matrix& M, const TVector& V) {
  const auto& v = V.FData;
  TReal Out[4];
  for (int j = 0; j < 4; ++j) Out[j] = v[0] * M.M[0][j] + v[1] * M.M[1][j] + v[2] * M.M[2][j] + M.M[3][j];
  // Moves, turns and scalings keep column 3 at (0, 0, 0, 1), so W is 1 for them; the test matters
  // only for other matrices, where it prevents a division by zero.
  if (Out[3] == 0) return {};
  return {Out[0] / Out[3], Out[1] / Out[3], Out[2] / Out[3]};
}
