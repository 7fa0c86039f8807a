/*
 * Moves lines by a matrix and compares them within a tolerance, measuring the gap with
 * PointToLineDistance.
 */
#include "geometry/uLine.h"

#include "geometry/uGeometryUtils.h"

void TLine::Trans(const T4x4Matrix& M) {
  // Taken before BaseVector is overwritten; subtracting the two moved points cancels the
  // translation and leaves only the turned direction.
  const TVector Tip = BaseVector + NormVector;
  BaseVector = TMatrix::VectorMul(M, BaseVector);
  NormVector = (TMatrix::VectorMul(M, Tip) - BaseVector).Norm();
}

bool TLine::isNear(const TLine& L) const {
  return NormVector.IsNear(L.NormVector) && PointToLineDistance(*this, L.BaseVector) < 1e-4L;
}

bool TLine::isNearOpposite(const TLine& L) const {
  return NormVector.IsNearOpposite(L.NormVector) && PointToLineDistance(*this, L.BaseVector) < 1e-4L;
}

TLine MakeLine(const TVector& Base, const TVector& Direction) { return {Base, Direction}; }
