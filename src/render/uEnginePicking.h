// Picking as the engines share it: which front face of which visible part lies under a screen
// point, nearest the viewer, and which axis passes nearest to the point hit. Each part is
// tested where it is drawn, at its explode offset. Pure functions of the engine's view and the
// puzzle; nothing is owned or kept.
#pragma once

#include <vector>

#include "geometry/uVector.h"

class TBaseGraphics;
class TFace;
class TPart;
class TPuzzle;

struct TFaceHit {
  TPart* Part = nullptr;
  TFace* Face = nullptr;
  // The point of the face's plane under the screen point, taken back from where the part is
  // drawn (its explode offset) onto the part itself.
  TVector Point;
};

// Whether Face, moved by Offset, faces the viewer, has more than two corners and its projection
// contains (mx, my). Screen is scratch space, reused between calls.
bool FaceContainsScreenPoint(const TBaseGraphics& Engine, const TFace& Face, const TVector& Offset, int mx, int my,
                             std::vector<TVector>& Screen);

// Among the faces containing (mx, my), the one whose plane, where it is drawn, has there the
// smallest Y (the first found wins a tie); no part and no face when there is none.
TFaceHit PickNearestFace(const TBaseGraphics& Engine, const TPuzzle& Puzzle, int mx, int my);

// The number of the axis whose line passes nearest to P (the first on ties); -1 without axes.
int NearestAxisNo(const TPuzzle& Puzzle, const TVector& P);
