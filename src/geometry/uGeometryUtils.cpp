/*
 * Reduces distance questions to vector products; dividing by the direction's length lets a line's
 * direction have any nonzero length.
 */
#include "geometry/uGeometryUtils.h"

TReal PointToLineDistance(const TLine& Line, const TVector& P) {
  return ((Line.BaseVector - P) * Line.NormVector).GetAbs() / Line.NormVector.GetAbs();
}

// Needs a unit normal, since any other length would scale the result.
TReal PlanePointDistance(const TPlane& Plane, const TVector& P) {
  return (P - Plane.NormVect * Plane.NormDistance).ScalarMult(Plane.NormVect);
}
