// Distances between points, lines and planes.
#pragma once

#include "geometry/uLine.h"
#include "geometry/uPlane.h"

// |(BaseVector − P) × NormVector| / |NormVector|.
TReal PointToLineDistance(const TLine& Line, const TVector& P);
// (P − NormVect·NormDistance)·NormVect: signed, positive outside. The part cutter uses this
// form rather than DistanceToPoint; the two agree up to rounding.
TReal PlanePointDistance(const TPlane& Plane, const TVector& P);
