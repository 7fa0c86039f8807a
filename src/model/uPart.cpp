#include "model/uPart.h"

#include <algorithm>
#include <cmath>

#include "geometry/uErrors.h"

namespace {

// The tolerance of the part-level tests: wider than a vertex's IsNear so that a point on the
// surface of a part, rounded after a few turns, still counts as in it.
constexpr TReal kPartTolerance = TPart::kTolerance;

// Distance from P to the segment A-B.
TReal SegmentDistance(const TVector& P, const TVector& A, const TVector& B) {
  const TVector AB = B - A;
  const TReal Length2 = AB.SumOfSquares();
  TReal t = Length2 == 0 ? 0 : (P - A).ScalarMult(AB) / Length2;
  t = std::clamp(t, TReal(0), TReal(1));
  return (A + AB * t - P).GetAbs();
}

// P, seen along N, inside the outline of Face (any orientation, convex or not) or within the
// part tolerance of its boundary.
bool IsPointInOutline(const TVector& P, const TVector& N, const TFace& Face) {
  // Two directions spanning the plane seen along N.
  const TVector Seed = std::fabs(N.x()) < 0.5L ? TVector(1, 0, 0) : TVector(0, 1, 0);
  const TVector U = (N * Seed).Norm();
  const TVector V = N * U;
  const TReal px = P.ScalarMult(U);
  const TReal py = P.ScalarMult(V);
  bool Inside = false;
  const int n = Face.GetVertexCount();
  for (int i = 0; i < n; ++i) {
    const TVector A = Face.GetVertex(i);
    const TVector B = Face.GetVertex(i + 1);
    const TVector Along = N * (P - A).ScalarMult(N);  // distance along N does not count
    if (SegmentDistance(P - Along, A, B) <= kPartTolerance) return true;
    const TReal ax = A.ScalarMult(U), ay = A.ScalarMult(V);
    const TReal bx = B.ScalarMult(U), by = B.ScalarMult(V);
    if ((ay > py) != (by > py) && px < ax + (py - ay) * (bx - ax) / (by - ay)) Inside = !Inside;
  }
  return Inside;
}

}  // namespace

void TPart::Clear() {
  FFaces.clear();
  FVertices.clear();
  FVisible = true;
}

void TPart::Assign(const TPart& Part) {
  if (&Part == this) return;
  Clear();
  FVertices = Part.FVertices;
  FFaces.reserve(Part.FFaces.size());
  for (const auto& Source : Part.FFaces) {
    TFace* Face = NewFace();
    Face->Color = Source->Color;
    Face->SetVertices(Source->Vertices());
  }
  FVisible = Part.FVisible;
}

int32_t TPart::AddVertex(const TVector& V) {
  const auto Found = std::find_if(FVertices.begin(), FVertices.end(), [&](const TVector& W) { return W.IsNear(V); });
  if (Found != FVertices.end()) return static_cast<int32_t>(Found - FVertices.begin());
  FVertices.push_back(V);
  return static_cast<int32_t>(FVertices.size() - 1);
}

TFace* TPart::NewFace() {
  FFaces.push_back(std::make_unique<TFace>(&FVertices));
  return FFaces.back().get();
}

TFace* TPart::AddFace(std::span<const int32_t> Indices) {
  const auto Count = static_cast<int64_t>(FVertices.size());
  for (const int32_t Index : Indices)
    if (Index < 0 || Index >= Count) throw EQuorvexError("TPart.AddFace: invalid index");
  TFace* Face = NewFace();
  for (const int32_t Index : Indices) Face->AddVertexByIndex(Index, true);
  return Face;
}

void TPart::Trans(const T4x4Matrix& M) {
  for (TVector& V : FVertices) V = TMatrix::VectorMul(M, V);
}

THalfOfPlane TPart::HalfPlane(const TPlane& Plane) const {
  const TVector P0 = Plane.NormVect * Plane.NormDistance;
  bool Inside = false;
  bool Outside = false;
  for (const TVector& V : FVertices) {
    const TReal x = (V - P0).ScalarMult(Plane.NormVect);
    if (x > kPartTolerance) Outside = true;
    if (x < -kPartTolerance) Inside = true;
    if (Inside && Outside) return hopIntersect;
  }
  if (Outside) return hopOutside;
  return Inside ? hopInside : hopInPlane;
}

// Only faces whose plane bounds the whole part exclude points: on a non-convex part a face
// plane that cuts through the part says nothing. A part lying in a face plane is flat, and
// then the faces themselves decide.
bool TPart::Contains(const TVector& P) const {
  if (FFaces.empty() || FVertices.empty()) return false;
  TVector Min = FVertices[0];
  TVector Max = Min;
  for (const TVector& V : FVertices)
    for (int c = 0; c < 3; ++c) {
      Min.FData[c] = std::min(Min.FData[c], V.FData[c]);
      Max.FData[c] = std::max(Max.FData[c], V.FData[c]);
    }
  for (int c = 0; c < 3; ++c)
    if (P.FData[c] < Min.FData[c] - kPartTolerance || P.FData[c] > Max.FData[c] + kPartTolerance) return false;

  for (const auto& Face : FFaces) {
    const TPlane Plane = Face->GetPlane();
    // A degenerate face has no plane and bounds nothing.
    if (Plane.NormVect.SumOfSquares() == 0) continue;
    const TReal s = (P - Plane.NormVect * Plane.NormDistance).ScalarMult(Plane.NormVect);
    const THalfOfPlane Side = HalfPlane(Plane);
    if (Side == hopInside && s > kPartTolerance) return false;
    if (Side != hopInPlane) continue;
    if (std::fabs(s) >= kPartTolerance) return false;
    return IsPointOnFace(P, Plane.NormVect);
  }
  return true;
}

bool TPart::IsPointOnFace(const TVector& P, const TVector& N) const {
  return std::any_of(FFaces.begin(), FFaces.end(), [&](const auto& Face) { return IsPointInFace(P, N, *Face); });
}

// Convex faces: P is within 2e-4 of the inner side of every edge line. That test would reject
// most of a non-convex face (a point in one arm lies beyond the line of a notch edge), so those
// take the crossing-number test in the plane, with the same 2e-4 band along the outline.
bool TPart::IsPointInFace(const TVector& P, const TVector& N, const TFace& Face) {
  // Without three corners there is no area to be in (and no edge would ever exclude P).
  if (Face.GetVertexCount() < 3) return false;
  Face.GetNorm();  // refreshes the convexity
  if (Face.Convexity() == ftReflex) return IsPointInOutline(P, N, Face);
  for (int i = 0; i < Face.GetVertexCount(); ++i) {
    const TVector Corner = Face.GetVertex(i);
    const TVector Outward = ((Face.GetVertex(i + 1) - Corner) * N).Norm();
    if ((P - Corner).ScalarMult(Outward) > kPartTolerance) return false;
  }
  return true;
}
