#include "model/uPartUtils.h"

#include <cmath>

#include "geometry/uGeometryUtils.h"
#include "model/uFaceUtils.h"

namespace {

// Vertices closer to the cutting plane than this lie in it; much tighter than the face test, so
// that only edges the cut itself produced are taken for the cap.
constexpr TReal kInCutPlane = 1.0L / 240000;

// Edges of the new part lying in the cutting plane, as two parallel lists of end points.
struct TPlaneEdges {
  std::vector<TVector> Start;
  std::vector<TVector> End;

  int Count() const { return static_cast<int>(Start.size()); }
  void Erase(int i) {
    Start.erase(Start.begin() + i);
    End.erase(End.begin() + i);
  }
};

// The working lists of a cut, kept from one cut to the next: a big puzzle's build cuts tens of
// thousands of parts. CutPart does not re-enter itself.
struct TCutPartScratch {
  std::vector<char> InPlane;
  TPlaneEdges Edges;
};

TCutPartScratch& Scratch() {
  thread_local TCutPartScratch S;
  return S;
}

// Also makes every such edge visible: the cap's mask decides them afterwards.
void CollectPlaneEdges(TPart& T, const TPlane& Plane, std::vector<char>& InPlane, TPlaneEdges& Edges) {
  InPlane.resize(T.Vertices().size());
  for (size_t v = 0; v < InPlane.size(); ++v)
    InPlane[v] = std::fabs(PlanePointDistance(Plane, T.Vertices()[v])) <= kInCutPlane;
  Edges.Start.clear();
  Edges.End.clear();
  for (const auto& Face : T.Faces())
    for (int i = 0; i < Face->GetVertexCount(); ++i) {
      if (!InPlane[Face->GetVertexIndex(i)] || !InPlane[Face->GetVertexIndex(i + 1)]) continue;
      Edges.Start.push_back(Face->GetVertex(i));
      Edges.End.push_back(Face->GetVertex(i + 1));
      Face->SetEdgeVisibility(i, true);
    }
}

// An edge met both ways lies between two faces kept in the plane's surface (or a face kept in
// the plane and its neighbour): no cap is needed there.
void RemoveTwoWayEdges(TPlaneEdges& Edges) {
  for (int o = Edges.Count() - 2; o >= 0; --o)
    for (int q = Edges.Count() - 1; q > o; --q)
      if (Edges.End[o].IsNear(Edges.Start[q]) && Edges.End[q].IsNear(Edges.Start[o])) {
        Edges.Erase(q);
        Edges.Erase(o);
        break;
      }
}

int FindEdgeEndingAt(const TPlaneEdges& Edges, const TVector& P) {
  for (int k = 0; k < Edges.Count(); ++k)
    if (Edges.End[k].IsNear(P)) return k;
  return -1;
}

// Chains the edges backwards (each cap edge runs opposite to a side face's edge) into closed
// cap faces. A chain that does not close is dropped; its edges stay used.
void AddCaps(TPart& T, TPlaneEdges& Edges, TColor SliceColor, int32_t InvisibleEdges) {
  while (Edges.Count() >= 3) {
    auto Cap = std::make_unique<TFace>(&T.Vertices());
    Cap->ReserveVertices(Edges.Count());
    Cap->Color = SliceColor;
    const TVector First = Edges.End[0];
    TVector Current = Edges.Start[0];
    Cap->AddVector(First, true);
    Edges.Erase(0);
    for (int k = FindEdgeEndingAt(Edges, Current); k >= 0; k = FindEdgeEndingAt(Edges, Current)) {
      Cap->AddVector(Current, true);
      Current = Edges.Start[k];
      Edges.Erase(k);
    }
    if (!Current.IsNear(First) || Cap->GetVertexCount() < 3) continue;
    Cap->CheckFace();
    if (Cap->GetVertexCount() < 3) continue;
    T.Faces().push_back(std::move(Cap));
    if (InvisibleEdges != 0) TPartUtils::ApplyEdgeMask(T, *T.Faces().back(), InvisibleEdges);
  }
}

}  // namespace

namespace {

// A new empty piece of Part in NewParts. It has about as many corners and faces as the part
// (a cap more): one allocation each instead of a doubling series, for the tens of thousands of
// pieces of a big puzzle.
TPart& NewPiece(const TPart& Part, std::vector<std::unique_ptr<TPart>>& NewParts) {
  NewParts.push_back(std::make_unique<TPart>());
  TPart& T = *NewParts.back();
  T.Vertices().reserve(Part.Vertices().size());
  T.Faces().reserve(Part.Faces().size() + 1);
  return T;
}

void CloseByCaps(TPart& T, const TPlane& Plane, TColor SliceColor, int32_t InvisibleEdges) {
  TCutPartScratch& S = Scratch();
  CollectPlaneEdges(T, Plane, S.InPlane, S.Edges);
  RemoveTwoWayEdges(S.Edges);
  AddCaps(T, S.Edges, SliceColor, InvisibleEdges);
}

}  // namespace

bool TPartUtils::CutPart(const TPart& Part, const TPlane& Plane, std::vector<std::unique_ptr<TPart>>& NewParts,
                         TColor SliceColor, int32_t InvisibleEdges) {
  TPart& T = NewPiece(Part, NewParts);
  for (const auto& F : Part.Faces()) {
    switch (F->HalfPlane(Plane)) {
      case hopOutside:
        T.NewFace()->Assign(*F);
        break;
      case hopInPlane:
        // A face in the plane belongs to the new piece only when it looks into the cut-off side.
        if (F->GetNorm().IsNearOpposite(Plane.NormVect)) T.NewFace()->Assign(*F);
        break;
      case hopIntersect:
        TFaceUtils::CutFace(*F, Plane, false, &T.Vertices(), T.Faces());
        break;
      case hopInside:
        break;
    }
  }
  CloseByCaps(T, Plane, SliceColor, InvisibleEdges);
  return true;
}

// The face test against the plane turned round measures the exact negatives of the distances
// (its normal and distance are the negatives, the point N·d the same), so its inside is this
// test's outside and the other way round, and in-plane and crossing faces are the same.
void TPartUtils::SplitPart(const TPart& Part, const TPlane& Plane, std::vector<std::unique_ptr<TPart>>& NewParts,
                           TColor InsideColor, int32_t InsideEdges, TColor OutsideColor, int32_t OutsideEdges) {
  TPlane Opposite = Plane;
  Opposite.TurnRound();
  TPart& In = NewPiece(Part, NewParts);
  TPart& Out = NewPiece(Part, NewParts);
  for (const auto& F : Part.Faces()) {
    switch (F->HalfPlane(Plane)) {
      case hopOutside:
        Out.NewFace()->Assign(*F);
        break;
      case hopInside:
        In.NewFace()->Assign(*F);
        break;
      case hopInPlane: {
        const TVector N = F->GetNorm();
        if (N.IsNearOpposite(Opposite.NormVect)) In.NewFace()->Assign(*F);
        if (N.IsNearOpposite(Plane.NormVect)) Out.NewFace()->Assign(*F);
        break;
      }
      case hopIntersect:
        TFaceUtils::CutFaceBothSides(*F, Plane, false, &In.Vertices(), In.Faces(), &Out.Vertices(), Out.Faces());
        break;
    }
  }
  CloseByCaps(In, Opposite, InsideColor, InsideEdges);
  CloseByCaps(Out, Plane, OutsideColor, OutsideEdges);
}

void TPartUtils::ApplyEdgeMask(TPart& T, TFace& Cap, int32_t Mask) {
  const auto Bits = static_cast<uint32_t>(Mask);
  for (int i = 0; i < Cap.GetVertexCount(); ++i) {
    const bool Visible = ((Bits >> (i % 32)) & 1u) == 0;
    Cap.SetEdgeVisibility(i, Visible);
    const int32_t From = Cap.GetVertexIndex(i);
    const int32_t To = Cap.GetVertexIndex(i + 1);
    for (const auto& Face : T.Faces()) {
      if (Face.get() == &Cap) continue;
      for (int m = 0; m < Face->GetVertexCount(); ++m)
        if (Face->GetVertexIndex(m) == To && Face->GetVertexIndex(m + 1) == From) Face->SetEdgeVisibility(m, Visible);
    }
  }
}

bool TPartUtils::CombineParts(const TPart& Part1, const TPart& Part2, TPart& NewPart) {
  const TFace* Seam1 = nullptr;
  const TFace* Seam2 = nullptr;
  for (const auto& F : Part1.Faces()) {
    if (F->IsColored()) continue;
    for (const auto& G : Part2.Faces())
      if (!G->IsColored() && IsOppositeFace(*F, *G)) {
        Seam2 = G.get();
        break;
      }
    if (Seam2) {
      Seam1 = F.get();
      break;
    }
  }
  if (!Seam1) return false;

  std::vector<const TFace*> Unmerged;
  for (const auto& G : Part2.Faces())
    if (G.get() != Seam2) Unmerged.push_back(G.get());
  for (const auto& F : Part1.Faces()) {
    if (F.get() == Seam1) continue;
    TFace* Face = NewPart.NewFace();
    auto Merged = Unmerged.begin();
    while (Merged != Unmerged.end() && !MergeFaces(*F, **Merged, *Face)) ++Merged;
    if (Merged != Unmerged.end())
      Unmerged.erase(Merged);
    else
      Face->Assign(*F);
  }
  for (const TFace* G : Unmerged) NewPart.NewFace()->Assign(*G);
  return true;
}

TFace* TPartUtils::GetNearestFace(const TPart& Part, const TVector& V) {
  constexpr TReal kFarthest = 1e10L;
  TFace* Nearest = nullptr;
  TReal Best = kFarthest;
  for (const auto& Face : Part.Faces()) {
    const TReal Distance = std::fabs(Face->GetPlane().DistanceToPoint(V));
    if (Distance < Best || (!Nearest && Distance == Best)) {
      Nearest = Face.get();
      Best = Distance;
    }
  }
  return Nearest;
}
