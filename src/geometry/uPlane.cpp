/*
 * Compares, flips and moves planes held as normal and distance; a flip negates both, which is why
 * IsOpposite tests sums against zero.
 */
#include "geometry/uPlane.h"

#include <cmath>

bool TPlane::IsNear(const TPlane& P) const {
  return std::fabs(NormDistance - P.NormDistance) < 4e-7L && NormVect.IsNear(P.NormVect);
}

bool TPlane::IsOpposite(const TPlane& P) const {
  return std::fabs(NormDistance + P.NormDistance) < 4e-7L && NormVect.IsNearOpposite(P.NormVect);
}

void TPlane::TurnRound() {
  NormVect = -NormVect;
  NormDistance = -NormDistance;
}

void TPlane::Trans(const T4x4Matrix& M) {
  // The plane's point nearest the origin and the tip of its normal are moved as points. Normal (0,
  // 0, 1) at distance 2, shifted by 3 along z, gives p1 = (0, 0, 5), so the distance becomes 5.
  const TVector p = NormVect * NormDistance;
  const TVector q = p + NormVect;
  const TVector p1 = TMatrix::VectorMul(M, p);
  const TVector q1 = TMatrix::VectorMul(M, q);
  NormVect = (q1 - p1).Norm();
  NormDistance = p1.ScalarMult(NormVect);
}

TPlane MakePlane(const TVector& Normal, TReal Distance) { return {Normal, Distance}; }
