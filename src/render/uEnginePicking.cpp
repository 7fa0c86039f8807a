#include "render/uEnginePicking.h"

#include "geometry/uGeometryUtils.h"
#include "model/uFace.h"
#include "model/uPart.h"
#include "model/uPuzzle.h"
#include "render/uBaseGraphics.h"
#include "render/uEngineCommon.h"

bool FaceContainsScreenPoint(const TBaseGraphics& Engine, const TFace& Face, const TVector& Offset, int mx, int my,
                             std::vector<TVector>& Screen) {
  if (Face.GetVertexCount() <= 2 || !Engine.IsFaceVisible(Face, Offset)) return false;
  const std::vector<TVector>& Points = *Face.PartVertices();
  const auto& Corners = Face.Vertices();
  Screen.resize(Corners.size());
  for (size_t i = 0; i < Corners.size(); ++i) Screen[i] = Engine.GetPers(Points[Corners[i].Index] + Offset);
  return ScreenPathContains(Screen, mx, my);
}

namespace {

// How far along the viewing ray through (xs, ys) the face's plane moves when the face moves by
// Offset, as a step of the ray's point.
TVector RayShift(const TBaseGraphics& Engine, const TFace& Face, const TVector& Offset, TReal xs, TReal ys) {
  const TVector Dir(xs - Engine.Width() / 2.0L, Engine.d * Engine.Zoom, Engine.Height() / 2.0L - ys);
  const TVector N = Face.GetNorm();
  return Dir * (Offset.ScalarMult(N) / Dir.ScalarMult(N));
}

}  // namespace

// Depths are compared where the faces are drawn (an exploded part is nearer or farther than
// its model); the point kept is the one on the part's own face.
TFaceHit PickNearestFace(const TBaseGraphics& Engine, const TPuzzle& Puzzle, int mx, int my) {
  TFaceHit Hit;
  TReal BestY = 0;
  std::vector<TVector> Screen;
  // Only what is drawn can be picked: a part range shows some parts alone.
  for (const int No : ShownPartNumbers(Puzzle, Engine.PartsFrom(), Engine.PartsTo())) {
    const auto& Part = Puzzle.FParts[No];
    const TVector Offset = PartExplodeOffset(*Part, Engine.Explode());
    const bool Moved = Offset.SumOfSquares() > 0;
    for (const auto& Face : Part->Faces()) {
      if (!FaceContainsScreenPoint(Engine, *Face, Offset, mx, my, Screen)) continue;
      const TVector P = Engine.GetIntersectPoint(*Face, mx, my);
      const TVector Drawn = Moved ? P + RayShift(Engine, *Face, Offset, mx, my) : P;
      if (Hit.Face && !(Drawn.y() < BestY)) continue;
      BestY = Drawn.y();
      Hit = {Part.get(), Face.get(), Moved ? Drawn - Offset : P};
    }
  }
  return Hit;
}

int NearestAxisNo(const TPuzzle& Puzzle, const TVector& P) {
  int Best = -1;
  TReal BestDistance = 0;
  for (size_t i = 0; i < Puzzle.FAxes.size(); ++i) {
    const TReal Distance = PointToLineDistance(Puzzle.FAxes[i]->Line, P);
    if (Best < 0 || Distance < BestDistance) {
      BestDistance = Distance;
      Best = static_cast<int>(i);
    }
  }
  return Best;
}
