#include "puzzles/zMagnet.h"

#include <algorithm>
#include <cmath>

#include "files/uStreamReadWrite.h"
#include "model/uPuzzleUtils.h"

namespace {

// Same-table tolerance of stored angles, and how close a stop must come to be corrected.
constexpr TReal kSameAngle = 1e-4L;
constexpr TReal kSnapDistance = 0.01L;
// Planes this steep to the axis never move against each other when the axis turns.
constexpr TReal kMaxAxisCosine = 0.9L;
// Two planes can be brought together by a turn only when they keep the same distance from the
// origin and the same slope to the axis.
constexpr TReal kAlignTolerance = 1e-5L;
// The search's start value: larger than any real correction.
constexpr TReal kNoCorrection = 1000;

constexpr int kHalfTurns = 101;
constexpr int kMagneticSteps = 501;

}  // namespace

void TMagnet::AfterLoadEvent() {
  TPuzzle::AfterLoadEvent();
  if (FRestored) return;
  FAxesCount = static_cast<int32_t>(FAxes.size());
  FUniquePlanes = TPuzzleUtils::CountUniquePlanes(*this);
}

// --- Angle table ---

void TMagnet::AddAvailableAngle(TReal A) {
  const TReal a = TUtils::PrivPi(A);
  for (TReal e : AvailableAngles)
    if (std::fabs(e - a) < kSameAngle) return;
  AvailableAngles.push_back(a);
  for (size_t i = AvailableAngles.size() - 1; i > 0 && AvailableAngles[i] < AvailableAngles[i - 1]; --i)
    std::swap(AvailableAngles[i], AvailableAngles[i - 1]);
}

TReal TMagnet::SnapToAvailable(TReal A) const {
  const TReal a = TUtils::PrivPi(A);
  for (TReal e : AvailableAngles)
    if (std::fabs(TUtils::PrivPi(a - e)) < kSnapDistance) return e;
  return a;
}

void TMagnet::AddEightFoldFamily(TReal x) {
  for (TReal a : {x, -x, x + kPi / 2, kPi / 2 - x, x + kPi, kPi - x, x - kPi / 2, -kPi / 2 - x}) AddAvailableAngle(a);
}

void TMagnet::AddSixFoldFamily(TReal x) {
  const TReal Third = 2 * kPi / 3;
  for (TReal a : {x, -x, x + Third, Third - x, x + 2 * Third, 2 * Third - x}) AddAvailableAngle(a);
}

bool TMagnet::IsStartShape() const { return TPuzzleUtils::CountUniquePlanes(*this) == FUniquePlanes; }

// --- Magnetic snapping ---

std::vector<TPlane> TMagnet::CollectPlanes(const std::vector<const TPart*>& Group, const TVector& N) const {
  std::vector<TPlane> Planes;
  for (const TPart* Part : Group) {
    for (const auto& Face : Part->Faces()) {
      if (Face->Color != -1) continue;
      TPlane P = Face->GetPlane();
      // A face with no area has no normal and so no direction to align.
      if (P.NormVect.SumOfSquares() < 0.5L) continue;
      if (N.ScalarMult(P.NormVect) < 0) P.TurnRound();
      if (N.ScalarMult(P.NormVect) >= kMaxAxisCosine) continue;
      const bool Known = std::any_of(Planes.begin(), Planes.end(),
                                     [&P](const TPlane& Q) { return Q.IsNear(P) || Q.IsOpposite(P); });
      if (!Known) Planes.push_back(P);
    }
  }
  // A plane through a piece of the group is no surface the group can rest on.
  std::erase_if(Planes, [&Group](const TPlane& P) {
    return std::any_of(Group.begin(), Group.end(),
                       [&P](const TPart* Part) { return Part->HalfPlane(P) == hopIntersect; });
  });
  return Planes;
}

TReal TMagnet::CorrectionAngle(const TPlane& M, const TPlane& F, const TVector& N) {
  if (M.IsNear(F)) return 0;
  const TVector Pm = M.NormVect - N * N.ScalarMult(M.NormVect);
  const TVector Pf = F.NormVect - N * N.ScalarMult(F.NormVect);
  // Rounding may push the cosine of parallel projections just past ±1; clamping keeps them at
  // 0 and π instead of throwing equal directions half a turn apart.
  const TReal Cos = std::clamp(Pm.ScalarMult(Pf) / (Pm.GetAbs() * Pf.GetAbs()), TReal(-1), TReal(1));
  const TReal Angle = std::acos(Cos);
  // Counter-clockwise about N carries Pm towards Pf exactly when their cross product points along N.
  return N.ScalarMult(Pm * Pf) < 0 ? -Angle : Angle;
}

TReal TMagnet::GetTurningAngle(int AxisNo, const TLayerFlags& Layers, TReal Al, TReal, TReal) {
  const TVector N = FAxes[AxisNo]->Line.NormVector.Norm();
  std::vector<const TPart*> Turning, Standing;
  const auto& Row = GetAxisPartPositions(AxisNo);
  for (size_t PartNo = 0; PartNo < FParts.size(); ++PartNo) {
    const TPartPosition& P = Row[PartNo];
    const bool Turns = P.iFrom >= 0 && P.iFrom == P.iTo && Flag(Layers, static_cast<size_t>(P.iFrom));
    (Turns ? Turning : Standing).push_back(FParts[PartNo].get());
  }
  const std::vector<TPlane> TurningPlanes = CollectPlanes(Turning, N);
  const std::vector<TPlane> StandingPlanes = CollectPlanes(Standing, N);

  TReal Best = kNoCorrection;
  for (const TPlane& M : TurningPlanes) {
    for (const TPlane& F : StandingPlanes) {
      if (std::fabs(M.NormDistance - F.NormDistance) >= kAlignTolerance) continue;
      if (std::fabs(N.ScalarMult(M.NormVect) - N.ScalarMult(F.NormVect)) >= kAlignTolerance) continue;
      const TReal c = CorrectionAngle(M, F, N);
      if (Best == kNoCorrection ||
          std::fabs(TUtils::PrivPi(c - AngleOffset)) < std::fabs(TUtils::PrivPi(Best - AngleOffset)))
        Best = c;
    }
  }
  // Nothing can ever align: the turn stays where it was released.
  if (Best == kNoCorrection) return Al;
  return SnapToAvailable(Al + Best);
}

// --- Scrambling ---

TReal TMagnet::RandomOffset() { return (2 * static_cast<TReal>(TUtils::RandomReal()) - 1) * kPi; }

void TMagnet::MagneticStep(TStepGuard Guard) {
  const int AxisNo = RandomAxis();
  if (Guard == sgCutBlocked && IsCutBlocked(AxisNo, 0)) return;
  CalcMovingLayers(AxisNo, 0, 1);
  const TLayerFlags Selection = TSelection::Layers;
  if (Guard == sgLayerOneMoves && Flag(Selection, 1)) return;
  AngleOffset = RandomOffset();
  TReal AngleMin, AngleMax;
  GetRotateAngleRange(AxisNo, Selection, AngleMin, AngleMax);
  const TReal a = GetTurningAngle(AxisNo, Selection, 0, AngleMin, AngleMax);
  // Layer 1 turning back by a leaves the two sides where layer 0 turning by a would, without
  // carrying the axes along.
  if (TurnsAxes(AxisNo, Selection)) {
    RotateLayer(AxisNo, 1, -a, false);
  } else {
    RotateLayer(AxisNo, 0, a, false);
  }
  AngleOffset = 0;
}

void TMagnet::MagneticSelectionStep() {
  const int AxisNo = RandomAxis();
  if (IsCutBlocked(AxisNo, 0)) return;
  AngleOffset = RandomOffset();
  CalcMovingLayers(AxisNo, 0, 1);
  const TLayerFlags Selection = TSelection::Layers;
  TReal AngleMin, AngleMax;
  GetRotateAngleRange(AxisNo, Selection, AngleMin, AngleMax);
  const TReal a = GetTurningAngle(AxisNo, Selection, 0, AngleMin, AngleMax);
  RotateLayers(AxisNo, Selection, a, false);
  AngleOffset = 0;
}

void TMagnet::Scramble() {
  if (FAxes.empty()) return;
  if (IsStartShape()) RandomLayerTurns(kHalfTurns, [] { return kPi; });
  for (int i = 0; i < kMagneticSteps; ++i) MagneticStep(sgCutBlocked);
}

// --- Saved state ---

void TMagnet::AfterSaveToStreamEvent(TStreamReadWrite& Stream) {
  Stream.WriteInt(FAxesCount);
  Stream.WriteInt(FUniquePlanes);
}

void TMagnet::AfterLoadFromStreamEvent(TStreamReadWrite& Stream) {
  FAxesCount = Stream.ReadInt();
  FUniquePlanes = Stream.ReadInt();
  FRestored = true;
}

const TPuzzleClass& TMagnetClass() {
  static const TPuzzleClass Class = MakePuzzleClass<TMagnet>("TMagnet");
  return Class;
}
