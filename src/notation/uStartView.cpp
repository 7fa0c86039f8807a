#include "notation/uStartView.h"

T4x4Matrix StartViewMatrix() {
  const T4x4Matrix Z = TMatrix::GetRotateMatrix(kViewUp, kStartZDegrees * kPi / 180);
  const T4x4Matrix X = TMatrix::GetRotateMatrix(kViewRight, kStartXDegrees * kPi / 180);
  return TMatrix::Mult(Z, X);
}

TVector ViewDirection(const T4x4Matrix& ToView, const TVector& Direction) {
  // The difference of two images drops whatever translation the matrix carries.
  const TVector D = TMatrix::VectorMul(ToView, Direction) - TMatrix::VectorMul(ToView, TVector());
  return D.Norm();
}
