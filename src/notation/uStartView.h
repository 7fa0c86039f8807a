// The view a definition is first shown in, which the letters of its axis ends follow. The
// program turns a freshly loaded definition -30 degrees about Z, then 20 degrees about X; the
// engines then look along +Y from the -Y side, with X to the right and Z up.
#pragma once

#include "geometry/uMatrix.h"
#include "geometry/uVector.h"

inline constexpr TReal kStartZDegrees = -30;
inline constexpr TReal kStartXDegrees = 20;

// Row vectors: a model direction times this matrix is the direction on the start screen.
T4x4Matrix StartViewMatrix();
// The same for a definition that names its own start view (Interface/StartView), in degrees.
T4x4Matrix StartViewMatrix(TReal ZDegrees, TReal XDegrees);

inline constexpr TVector kViewRight{1, 0, 0};
inline constexpr TVector kViewUp{0, 0, 1};
inline constexpr TVector kViewToward{0, -1, 0};

// A direction (not a point) carried by ToView, of unit length.
TVector ViewDirection(const T4x4Matrix& ToView, const TVector& Direction);
