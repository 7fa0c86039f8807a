// TPlane: a unit normal and a distance; points with NormVect·P > NormDistance are outside.
// THalfOfPlane is the answer of the face and part half-space tests.
#pragma once

#include "geometry/uMatrix.h"
#include "geometry/uVector.h"

enum THalfOfPlane { hopInPlane = 0, hopInside = 1, hopOutside = 2, hopIntersect = 3 };

struct TPlane {
  TVector NormVect;
  TReal NormDistance = 0;

  // Distances within 4e-7 and normals IsNear.
  bool IsNear(const TPlane& P) const;
  // The same plane with inside and outside swapped.
  bool IsOpposite(const TPlane& P) const;
  void TurnRound();
  // Exact for rigid motions, the only transforms the system applies to planes.
  void Trans(const T4x4Matrix& M);
  // Signed; positive outside.
  TReal DistanceToPoint(const TVector& P) const { return NormVect.ScalarMult(P) - NormDistance; }
};

TPlane MakePlane(const TVector& Normal, TReal Distance);
