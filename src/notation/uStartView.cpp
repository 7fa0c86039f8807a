/*
 * Builds the start view from two rotations and carries directions through such a matrix.
 */
#include "notation/uStartView.h"

T4x4Matrix StartViewMatrix() { return StartViewMatrix(kStartZDegrees, kStartXDegrees); }

T4x4Matrix StartViewMatrix(TReal ZDegrees, TReal XDegrees) {
  const T4x4Matrix Z = TMatrix::GetRotateMatrix(kViewUp, ZDegrees * kPi / 180);
  const T4x4Matrix X = TMatrix::GetRotateMatrix(kViewRight, XDegrees * kPi / 180);
  // With row vectors the left factor acts first, so swapping Z and X would give a different view.
  return TMatrix::Mult(Z, X);
}

TVector ViewDirection(const T4x4Matrix& ToView, const TVector& Direction) {
  // The difference of two images drops whatever translation the matrix carries.
  const TVector D = TMatrix::VectorMul(ToView, Direction) - TMatrix::VectorMul(ToView, TVector());
  return D.Norm();
}
