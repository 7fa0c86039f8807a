/*
 * Makes turns respect latches, which tie neighbouring layers together in one turning direction.
 * Loading sorts the latch faces into two lists and measures one reach, and LatchOn uses these to
 * tell whether a latch lies on a given cut. WidenByLatches builds on that to grow a set of layers,
 * and BeforeTurnEvent runs it for both directions to set the layers and the angle range. Scramble
 * asks LatchOn directly and skips held layers instead of widening.
 */
#include "puzzles/zLatch.h"

#include <algorithm>

#include "geometry/uUtils.h"

namespace {

constexpr int kScrambleTurns = 1001;

bool Contains(const std::string& Text, const char* Word) { return Text.find(Word) != std::string::npos; }

}  // namespace

void TLatch::ClearHeader() {
  TPuzzle::ClearHeader();
  FCWFaces.clear();
  FCCWFaces.clear();
}

void TLatch::AfterLoadEvent() {
  TPuzzle::AfterLoadEvent();
  FCWFaces.clear();
  FCCWFaces.clear();
  bool First = true;
  for (const auto& Part : FParts)
    for (const auto& Face : Part->Faces()) {
      const int32_t Id = Face->TextureId;
      // An id outside the texture list has no name to look up.
      if (Id < 0 || Id >= static_cast<int32_t>(FTextures.size())) continue;
      const std::string& Name = FTextures[Id]->Name;
      // "Lock CW" is tested first; it is not a part of "Lock CCW".
      if (Contains(Name, "Lock CW")) FCWFaces.push_back(Face.get());
      else if (Contains(Name, "Lock CCW")) FCCWFaces.push_back(Face.get());
      else continue;
      if (!First) continue;
      First = false;
      const TPlane P = Face->GetPlane();
      // Only the first latch found is measured, so the reach holds for the others only if they are
      // equally deep.
      FLatchDistance = 0;
      for (const TVector& V : Part->Vertices()) FLatchDistance = std::min(FLatchDistance, P.DistanceToPoint(V));
    }
}

bool TLatch::LatchOn(int Dir, const TPlane& Plane) const {
  for (const TFace* Face : Dir == 1 ? FCCWFaces : FCWFaces) {
    TPlane P = Face->GetPlane();
    // Moves the face's plane back to the cut the latch crosses: a face at distance 0.5 with a
    // reach of -0.2 is compared at 0.3.
    P.NormDistance += FLatchDistance;
    if (P.IsNear(Plane) || P.IsOpposite(Plane)) return true;
  }
  return false;
}

bool TLatch::WidenByLatches(int AxisNo, int Dir, TLayerFlags& Layers, bool Apply) const {
  const TAxis& Axis = *FAxes[AxisNo];
  TLayerFlags L = Layers;
  L.resize(Axis.Layers.size(), false);
  const int h = static_cast<int>(L.size()) - 1;
  bool Found = false;
  // Upwards first, then downwards: a layer dragged one way may drag the next one further.
  for (int k = 0; k < h; ++k)
    if (L[k] && !L[k + 1] && LatchOn(-Dir, Axis.GetLayerPlaneTo(k))) {
      L[k + 1] = true;
      Found = true;
    }
  // One pass each way is enough, since a layer added here already has its upper neighbour turning.
  for (int k = h; k >= 1; --k)
    if (L[k] && !L[k - 1] && LatchOn(Dir, Axis.GetLayerPlaneFrom(k))) {
      L[k - 1] = true;
      Found = true;
    }
  if ((Found && !Apply) || Axis.IsLayerFixed(L)) return false;
  if (IsTurningWhole(L)) return false;
  if (Apply) Layers = L;
  return true;
}

void TLatch::BeforeTurnEvent(uPuzzle::TTurningType AType, int AxisNo, TLayerFlags& Layers, TReal& AngleMin,
                             TReal& AngleMax, int RotateDirection) {
  TPuzzle::BeforeTurnEvent(AType, AxisNo, Layers, AngleMin, AngleMax, RotateDirection);
  if (AType != ttManual && AType != ttScramble) return;
  const int D = RotateDirection;
  const bool Ok = WidenByLatches(AxisNo, D, Layers, true);
  // This runs on the layers the first call may have widened. If the forward turn works, its layers
  // are settled, so turning back is allowed only when no latch would add another; if it is
  // blocked, the backward turn may widen them itself. With D = 1 and only Back false, AngleMin
  // becomes 0 and the turn can only go forward.
  const bool Back = WidenByLatches(AxisNo, -D, Layers, !Ok);
  // Without a direction both tests give the same answer; the two sides are still told apart.
  const bool Positive = D >= 1;
  if (!Ok) (Positive ? AngleMax : AngleMin) = 0;
  if (!Back) (Positive ? AngleMin : AngleMax) = 0;
}

void TLatch::Scramble() {
  if (FAxes.empty()) return;
  for (int i = 0; i < kScrambleTurns; ++i) {
    const int AxisNo = TUtils::RandomInt(static_cast<int32_t>(FAxes.size()));
    const TAxis& Axis = *FAxes[AxisNo];
    if (Axis.Layers.empty()) continue;
    const int LayerNo = TUtils::RandomInt(static_cast<int32_t>(Axis.Layers.size()));
    const int D = TUtils::RandomInt(2) == 0 ? -1 : 1;
    const TReal Angle = D * Axis.Layers[LayerNo]->TurningAngle();
    // A skipped attempt still counts, so fewer than 1001 turns may be made.
    if (LatchOn(D, Axis.GetLayerPlaneFrom(LayerNo)) || LatchOn(-D, Axis.GetLayerPlaneTo(LayerNo))) continue;
    RotateLayer(AxisNo, LayerNo, Angle, false);
    PositionsInvalidate();
  }
}

const TPuzzleClass& LatchClass() {
  static const TPuzzleClass Class = MakePuzzleClass<TLatch>("TLatch");
  return Class;
}
