#include "model/uFace.h"

#include <algorithm>
#include <cmath>

TFace::TFace(std::vector<TVector>* PartVertices) : FPartVertices(PartVertices) {}

void TFace::Clear() {
  Color = -1;
  TextureId = -1;
  FVertices.clear();
  FSpikes.clear();
  Invalidate();
}

void TFace::Assign(const TFace& Face) {
  if (&Face == this) return;
  Clear();
  Color = Face.Color;
  TextureId = Face.TextureId;
  if (Face.FPartVertices == FPartVertices) {
    FVertices = Face.FVertices;
  } else {
    FVertices.reserve(Face.FVertices.size());
    for (int i = 0; i < Face.GetVertexCount(); ++i) AddVector(Face.GetVertex(i), Face.IsEdgeVisible(i));
  }
  FSpikes = Face.FSpikes;
  Invalidate();
}

int TFace::Wrap(int i) const {
  const int n = GetVertexCount();
  // Most callers ask for a corner in range; a division costs more than the rest of a look-up.
  if (static_cast<unsigned>(i) < static_cast<unsigned>(n)) return i;
  const int r = i % n;
  return r < 0 ? r + n : r;
}

TVector TFace::GetVertex(int i) const {
  if (FVertices.empty()) return {};
  return (*FPartVertices)[FVertices[Wrap(i)].Index];
}

void TFace::AddVertexByIndex(int32_t Index, bool Visible) {
  if (!FVertices.empty() && FVertices.back().Index == Index) return;
  FVertices.push_back({Index, Visible});
  Invalidate();
}

bool TFace::AddVector(const TVector& Point, bool Visible) {
  auto& Points = *FPartVertices;
  // IsNear sums three distances that are not negative, so one of them reaching the bound
  // already decides "not near" (and a NaN goes on to the full test, which rejects it as well).
  const auto Found = std::find_if(Points.begin(), Points.end(), [&](const TVector& V) {
    return !(std::fabs(V.FData[0] - Point.FData[0]) >= 1e-4L) && V.IsNear(Point);
  });
  const bool Reused = Found != Points.end();
  int32_t Index;
  if (Reused) {
    Index = static_cast<int32_t>(Found - Points.begin());
  } else {
    Index = static_cast<int32_t>(Points.size());
    Points.push_back(Point);
  }
  FVertices.push_back({Index, Visible});
  Invalidate();
  return Reused;
}

bool TFace::AllEdgesVisible() const {
  return std::all_of(FVertices.begin(), FVertices.end(), [](const TVertex& V) { return V.SegmentVisible; });
}

void TFace::SetSpike(int32_t Level) {
  if (std::find(FSpikes.begin(), FSpikes.end(), Level) == FSpikes.end()) FSpikes.push_back(Level);
  const auto Opposite = std::find(FSpikes.begin(), FSpikes.end(), -Level);
  if (Opposite != FSpikes.end()) FSpikes.erase(Opposite);
}

void TFace::Rotate(int n) {
  if (FVertices.size() > 1 && n != 0) {
    const int Steps = Wrap(n);  // n moves of the first corner to the end, or |n| of the last to the front
    std::rotate(FVertices.begin(), FVertices.begin() + Steps, FVertices.end());
  }
  Invalidate();
}

void TFace::SetVertices(const std::vector<TVertex>& Ring) {
  FVertices = Ring;
  Invalidate();
}

void TFace::DeleteVertex(int i) {
  FVertices.erase(FVertices.begin() + i);
  Invalidate();
}

// A corner turns the convex way when its turn agrees with the normal taken at the extreme corner.
void TFace::UpdateNormalIndex() const {
  FNormalIndex = FindNormalVertex(*this);
  FConvexity = ftConvex;
  if (FNormalIndex < 0) return;
  const int k = FNormalIndex;
  const TVector Turn = (GetVertex(k + 1) - GetVertex(k)) * (GetVertex(k - 1) - GetVertex(k));
  const std::vector<TVector>& Points = *FPartVertices;
  const int n = GetVertexCount();
  for (int i = 0; i < n; ++i) {
    const TVector& Prev = Points[FVertices[i == 0 ? n - 1 : i - 1].Index];
    const TVector& P = Points[FVertices[i].Index];
    const TVector& Next = Points[FVertices[i + 1 == n ? 0 : i + 1].Index];
    const TVector Corner = (Next - P) * (Prev - P);
    const TReal Agreement = Corner.ScalarMult(Turn);
    // The bound below is never positive: a corner that agrees needs no lengths (and no roots).
    if (Agreement >= 0) continue;
    // Relative tolerance: rounding makes straight corners turn either way by a hair.
    if (Agreement < -4e-6L * Corner.GetAbs() * Turn.GetAbs()) {
      FConvexity = ftReflex;
      return;
    }
  }
}

TVector TFace::GetNorm() const {
  if (FConvexity == ftUnknown) UpdateNormalIndex();
  if (FNormalIndex < 0) return {};
  const int k = FNormalIndex;
  const TVector P = GetVertex(k);
  const TVector Cross = (GetVertex(k + 1) - P) * (GetVertex(k - 1) - P);
  // All corners on one line: there is no plane, and a normalised zero would spread NaNs.
  if (Cross.SumOfSquares() == 0) return {};
  return Cross.Norm();
}

TPlane TFace::GetPlane() const {
  const TVector N = GetNorm();
  return {N, N.ScalarMult(GetVertex(0))};
}

THalfOfPlane TFace::HalfPlane(const TPlane& Plane) const {
  // Wider than the cut's own 4e-6 so that a face touching the plane is not cut into slivers.
  constexpr TReal kTolerance = 2.5e-4L;
  const TVector P0 = Plane.NormVect * Plane.NormDistance;
  bool Inside = false;
  bool Outside = false;
  const std::vector<TVector>& Points = *FPartVertices;
  for (const TVertex& Corner : FVertices) {
    const TReal x = (Points[Corner.Index] - P0).ScalarMult(Plane.NormVect);
    if (x > kTolerance) Outside = true;
    if (x < -kTolerance) Inside = true;
    if (Inside && Outside) return hopIntersect;
  }
  if (Outside) return hopOutside;
  return Inside ? hopInside : hopInPlane;
}

void TFace::CheckFace() {
  const bool Removed = RemoveDegenerateCorners(
      [this] { return GetVertexCount(); },
      [this](int i) {
        return IsDuplicateVertex(*this, i) || IsStraightOrSpikeCorner(GetVertex(i - 1), GetVertex(i), GetVertex(i + 1));
      },
      [this](int i) { EraseCorner(FVertices, i, IsDuplicateVertex(*this, i)); });
  if (Removed) Invalidate();
}

namespace {

// Whether the edges In (into a corner) and Out (out of it) surely meet at an angle of more than
// a thousandth of a radian and less than pi minus that: then their unit directions differ, and
// one differs from the other's opposite, by about that much, ten times the 1e-4 of IsNear, so the
// corner is neither straight nor a spike. Cheap (no root, no division, doubles), and false,
// leaving the decision to the exact tests, whenever rounding could matter: lengths out of a safe
// range, infinities and NaNs. Rounding to doubles moves each component by 1e-16 of itself and
// the cross product's rounding is of that order of |In| |Out|, so a sine measured above 1e-3 is
// truly above 0.999999e-3.
bool SurelyTurns(const TVector& In, const TVector& Out) {
  constexpr double kSmallest = 1e-200, kLargest = 1e200;
  const double a0 = static_cast<double>(In.FData[0]), a1 = static_cast<double>(In.FData[1]),
               a2 = static_cast<double>(In.FData[2]);
  const double b0 = static_cast<double>(Out.FData[0]), b1 = static_cast<double>(Out.FData[1]),
               b2 = static_cast<double>(Out.FData[2]);
  const double In2 = a0 * a0 + a1 * a1 + a2 * a2;
  const double Out2 = b0 * b0 + b1 * b1 + b2 * b2;
  if (!(In2 > kSmallest && In2 < kLargest && Out2 > kSmallest && Out2 < kLargest)) return false;
  const double c0 = a1 * b2 - a2 * b1, c1 = a2 * b0 - a0 * b2, c2 = a0 * b1 - a1 * b0;
  return c0 * c0 + c1 * c1 + c2 * c2 > 1e-6 * In2 * Out2;
}

}  // namespace

bool IsStraightCorner(const TVector& Prev, const TVector& P, const TVector& Next) {
  const TVector In = P - Prev;
  const TVector Out = Next - P;
  if (SurelyTurns(In, Out)) return false;
  return In.Norm().IsNear(Out.Norm());
}

bool IsSpikeCorner(const TVector& Prev, const TVector& P, const TVector& Next) {
  const TVector In = P - Prev;
  const TVector Back = P - Next;
  if (SurelyTurns(In, Back)) return false;
  return In.Norm().IsNear(Back.Norm());
}

bool IsStraightOrSpikeCorner(const TVector& Prev, const TVector& P, const TVector& Next) {
  const TVector In = P - Prev;
  const TVector Out = Next - P;
  if (SurelyTurns(In, Out)) return false;
  const TVector InDirection = In.Norm();
  return InDirection.IsNear(Out.Norm()) || InDirection.IsNear((P - Next).Norm());
}

bool IsDuplicateVertex(const TFace& Face, int i) {
  return Face.GetVertexIndex(i) == Face.GetVertexIndex(i - 1) || Face.GetVertex(i).IsNear(Face.GetVertex(i - 1));
}

bool IsStraightVertex(const TFace& Face, int i) {
  return IsStraightCorner(Face.GetVertex(i - 1), Face.GetVertex(i), Face.GetVertex(i + 1));
}

bool IsSpikeVertex(const TFace& Face, int i) {
  return IsSpikeCorner(Face.GetVertex(i - 1), Face.GetVertex(i), Face.GetVertex(i + 1));
}

// The corner with the smallest coordinate along the widest extent lies on the convex hull, so
// it turns the convex way even on a non-convex face; only a straight corner there would give
// no direction, hence the step past straight corners.
int FindNormalVertex(const TFace& Face) {
  const int n = Face.GetVertexCount();
  if (n < 3) return -1;
  const std::vector<TVector>& Points = *Face.PartVertices();
  const std::vector<TVertex>& Ring = Face.Vertices();
  TVector Min = Points[Ring[0].Index];
  TVector Max = Min;
  for (int i = 1; i < n; ++i) {
    const TVector& P = Points[Ring[i].Index];
    for (int c = 0; c < 3; ++c) {
      Min.FData[c] = std::min(Min.FData[c], P.FData[c]);
      Max.FData[c] = std::max(Max.FData[c], P.FData[c]);
    }
  }
  const TVector Extent = Max - Min;
  int Axis = 2;
  if (Extent.x() >= Extent.y() && Extent.x() >= Extent.z())
    Axis = 0;
  else if (Extent.y() >= Extent.x() && Extent.y() >= Extent.z())
    Axis = 1;
  int k = 0;
  for (int i = 1; i < n; ++i)
    if (Points[Ring[i].Index].FData[Axis] < Points[Ring[k].Index].FData[Axis]) k = i;
  for (int Steps = 0; Steps < n && IsStraightVertex(Face, k); ++Steps) ++k;
  return k % n;
}

bool IsOppositeFace(const TFace& A, const TFace& B) {
  const int n = A.GetVertexCount();
  if (B.GetVertexCount() != n || n == 0) return false;
  const TVector First = A.GetVertex(0);
  int k = 0;
  while (k < n && !B.GetVertex(k).IsNear(First)) ++k;
  if (k == n) return false;
  for (int i = 1; i < n; ++i)
    if (!B.GetVertex(k - i).IsNear(A.GetVertex(i))) return false;
  return true;
}
