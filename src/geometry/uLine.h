// TLine: a point on the line and its direction (kept of unit length by Trans).
#pragma once

#include "geometry/uMatrix.h"
#include "geometry/uVector.h"

struct TLine {
  TVector BaseVector;
  TVector NormVector;

  void Trans(const T4x4Matrix& M);
  // Same direction and the other's base point within 1e-4 of this line.
  bool isNear(const TLine& L) const;
  bool isNearOpposite(const TLine& L) const;
};

// The two vectors are copied as given; the direction is not normalised.
TLine MakeLine(const TVector& Base, const TVector& Direction);
