#include "model/uFaceUtils.h"

#include <algorithm>
#include <cmath>

namespace {

// Corners closer to the plane than this count as lying in it and follow their predecessor.
constexpr TReal kOnPlane = 4e-6L;

struct TOutlineCorner {
  TVector Point;
  bool SegmentVisible;
};

// The working lists of a cut. A puzzle build cuts thousands of faces, so they are kept between
// calls instead of being allocated for every face; CutFace does not re-enter itself.
struct TCutScratch {
  std::vector<TCutVertex> Ring;      // the corners, then the crossings inserted into the ring
  std::vector<TCutVertex> Twins;     // the crossing list: one twin per crossing
  std::vector<int> Order;            // the twins sorted along the cut line
  std::vector<TOutlineCorner> Outline;
};

TCutScratch& Scratch() {
  thread_local TCutScratch S;
  return S;
}

// One working vertex per corner, typed by its side of the plane; false when the whole face lies
// in the plane.
bool BuildRing(const TFace& Face, const TPlane& Plane, std::vector<TCutVertex>& Ring) {
  const int n = Face.GetVertexCount();
  const TVector P0 = Plane.NormVect * Plane.NormDistance;
  Ring.clear();
  for (int i = 0; i < n; ++i) {
    TCutVertex V;
    V.Vector = Face.GetVertex(i);
    V.InvisibleEdge = !Face.IsEdgeVisible(i);
    V.Distance = (V.Vector - P0).ScalarMult(Plane.NormVect);
    V.Next = (i + 1) % n;
    if (V.Distance < -kOnPlane)
      V.typ = vtInside;
    else if (V.Distance > kOnPlane)
      V.typ = vtOutside;
    else
      V.typ = i == 0 ? vtSide : Ring[i - 1].typ;
    Ring.push_back(V);
  }
  // Corners in the plane at the start of the ring follow the ring's last corner.
  const TVertexType Last = Ring[n - 1].typ;
  for (int i = 0; i < n && Ring[i].typ == vtSide; ++i) Ring[i].typ = Last;
  return Ring[0].typ != vtSide;
}

// Wherever the side changes between a corner and its successor, a crossing goes into the ring
// right after the corner and its twin into the crossing list. Walking backwards keeps each
// corner's successor the original one while inserting.
void InsertCrossings(std::vector<TCutVertex>& Ring, std::vector<TCutVertex>& Twins) {
  const int n = static_cast<int>(Ring.size());
  Twins.clear();
  for (int a = n - 1; a >= 0; --a) {
    const TCutVertex& A = Ring[a];
    const TCutVertex& B = Ring[(a + 1) % n];
    if (A.typ == B.typ) continue;
    TCutVertex Crossing;
    Crossing.Vector = A.Vector + (B.Vector - A.Vector) * (-A.Distance / (B.Distance - A.Distance));
    Crossing.InvisibleEdge = A.InvisibleEdge;
    Crossing.typ = A.typ == vtOutside ? vtGoInside : vtGoOutside;
    Crossing.Next = A.Next;
    Crossing.LinkedPoint = static_cast<int>(Twins.size());
    TCutVertex Twin;
    Twin.Vector = Crossing.Vector;
    Twin.typ = Crossing.typ;
    Twin.LinkedPoint = static_cast<int>(Ring.size());
    Ring[a].Next = Twin.LinkedPoint;
    Ring.push_back(Crossing);
    Twins.push_back(Twin);
  }
}

// Links the twins in the order of their position along L.
void OrderCrossings(std::vector<TCutVertex>& Twins, std::vector<int>& Order, const TVector& L) {
  Order.clear();
  for (int t = 0; t < static_cast<int>(Twins.size()); ++t) {
    Twins[t].Distance = Twins[t].Vector.ScalarMult(L);
    Order.push_back(t);
  }
  std::sort(Order.begin(), Order.end(), [&](int a, int b) { return Twins[a].Distance < Twins[b].Distance; });
  for (size_t m = 0; m + 1 < Order.size(); ++m) Twins[Order[m]].Next = Order[m + 1];
  if (!Order.empty()) Twins[Order.back()].Next = -1;
}

// Follows the ring from Start, leaving it at every crossing into the inside and re-entering at
// the next crossing along the cut line, until the outline closes or runs out.
void WalkOutline(TCutScratch& S, int Start, bool CutEdgesInvisible) {
  S.Outline.clear();
  int v = Start;
  do {
    TCutVertex& V = S.Ring[v];
    V.used = true;
    if (V.typ == vtGoInside) {
      S.Outline.push_back({V.Vector, !CutEdgesInvisible});
      const int NextTwin = S.Twins[V.LinkedPoint].Next;
      v = NextTwin < 0 ? -1 : S.Twins[NextTwin].LinkedPoint;
    } else {
      S.Outline.push_back({V.Vector, !V.InvisibleEdge});
      v = V.Next;
    }
  } while (v >= 0 && v != Start && !S.Ring[v].used);
}

void CleanOutline(std::vector<TOutlineCorner>& Outline) {
  auto At = [&](int i) -> const TVector& {
    const int n = static_cast<int>(Outline.size());
    // Mostly in range: a division costs more than the rest of the look-up.
    if (static_cast<unsigned>(i) < static_cast<unsigned>(n)) return Outline[i].Point;
    return Outline[((i % n) + n) % n].Point;
  };
  auto Duplicate = [&](int i) { return At(i).IsNear(At(i - 1)); };
  RemoveDegenerateCorners(
      [&] { return static_cast<int>(Outline.size()); },
      [&](int i) {
        return Duplicate(i) || IsStraightOrSpikeCorner(At(i - 1), At(i), At(i + 1));
      },
      [&](int i) { EraseCorner(Outline, i, Duplicate(i)); });
}

// A junction corner of a merge is redundant when it lies on the straight line between its two
// neighbours in the merged outline: the edges to them point in opposite directions, within
// 4e-6 of the lengths involved. Any other junction corner shapes the outline and is kept.
bool IsRedundantJunction(const TVector& P, const TVector& Q, const TVector& R) {
  const TVector ToQ = Q - P;
  const TVector ToR = R - P;
  const TReal Lengths = ToQ.GetAbs() * ToR.GetAbs();
  return (ToQ * ToR).GetAbs() <= 4e-6L * Lengths && ToQ.ScalarMult(ToR) < 0;
}

// The direction the crossings are walked along. Walking them along N x FN keeps each piece
// counter-clockwise. A face without a normal (all corners on one line) gives no direction:
// every crossing then ties at 0 rather than sorting by NaN.
TVector CutLine(const TFace& Face, const TPlane& Plane) {
  const TVector L = Plane.NormVect * Face.GetNorm();
  return L.SumOfSquares() == 0 ? TVector() : L.Norm();
}

// The pieces on the outside of the plane of the cut line L of the face whose ring and crossings
// S holds.
bool EmitOutsidePieces(const TFace& Face, const TVector& L, bool CutEdgesInvisible, TCutScratch& S,
                       std::vector<TVector>* PartVertices, std::vector<std::unique_ptr<TFace>>& Faces) {
  OrderCrossings(S.Twins, S.Order, L);

  bool Produced = false;
  const int Corners = Face.GetVertexCount();
  for (int Start = 0; Start < Corners; ++Start) {
    if (S.Ring[Start].typ != vtOutside || S.Ring[Start].used) continue;
    WalkOutline(S, Start, CutEdgesInvisible);
    CleanOutline(S.Outline);
    // A sliver that collapsed under clean-up would be a face without area or normal.
    if (S.Outline.size() < 3) continue;
    auto Piece = std::make_unique<TFace>(PartVertices);
    Piece->ReserveVertices(S.Outline.size());
    Piece->Color = Face.Color;
    for (const TOutlineCorner& C : S.Outline) Piece->AddVector(C.Point, C.SegmentVisible);
    Faces.push_back(std::move(Piece));
    Produced = true;
  }
  return Produced;
}

TVertexType OtherSide(TVertexType Type) {
  switch (Type) {
    case vtInside: return vtOutside;
    case vtOutside: return vtInside;
    case vtGoInside: return vtGoOutside;
    case vtGoOutside: return vtGoInside;
    case vtSide: break;
  }
  return vtSide;
}

// Makes S what BuildRing and InsertCrossings make for the plane turned round. Its normal and
// distance are the exact negatives, so is every corner's signed distance (the products and sums
// only change sign), and with them every side, every "follows its predecessor", and the
// crossings' fractions -d_a / (d_b - d_a), hence their points.
void TurnCutRound(TCutScratch& S, int Corners) {
  for (int i = 0; i < static_cast<int>(S.Ring.size()); ++i) {
    TCutVertex& V = S.Ring[i];
    V.typ = OtherSide(V.typ);
    V.used = false;
    if (i < Corners) V.Distance = -V.Distance;
  }
  for (TCutVertex& T : S.Twins) T.typ = OtherSide(T.typ);
}

}  // namespace

bool TFaceUtils::CutFace(const TFace& Face, const TPlane& Plane, bool CutEdgesInvisible,
                         std::vector<TVector>* PartVertices, std::vector<std::unique_ptr<TFace>>& Faces) {
  if (Face.GetVertexCount() < 3) return false;
  TCutScratch& S = Scratch();
  if (!BuildRing(Face, Plane, S.Ring)) return false;
  InsertCrossings(S.Ring, S.Twins);
  return EmitOutsidePieces(Face, CutLine(Face, Plane), CutEdgesInvisible, S, PartVertices, Faces);
}

void TFaceUtils::CutFaceBothSides(const TFace& Face, const TPlane& Plane, bool CutEdgesInvisible,
                                  std::vector<TVector>* InsideVertices,
                                  std::vector<std::unique_ptr<TFace>>& InsideFaces,
                                  std::vector<TVector>* OutsideVertices,
                                  std::vector<std::unique_ptr<TFace>>& OutsideFaces) {
  if (Face.GetVertexCount() < 3) return;
  TCutScratch& S = Scratch();
  if (!BuildRing(Face, Plane, S.Ring)) return;
  InsertCrossings(S.Ring, S.Twins);
  const TVector L = CutLine(Face, Plane);
  EmitOutsidePieces(Face, L, CutEdgesInvisible, S, OutsideVertices, OutsideFaces);
  TurnCutRound(S, Face.GetVertexCount());
  // The plane turned round gives the exact negative: each component of the cross product is a
  // difference of two products that both change sign, the sum of squares and the scale of the
  // normalisation stay the same. (No direction stays the zero vector, as CutLine gives it.)
  const TVector Back = L.SumOfSquares() == 0 ? TVector() : -L;
  EmitOutsidePieces(Face, Back, CutEdgesInvisible, S, InsideVertices, InsideFaces);
}

bool MergeFaces(const TFace& A, const TFace& B, TFace& Out) {
  if (A.Color != B.Color || !A.GetNorm().IsNear(B.GetNorm())) return false;
  const int na = A.GetVertexCount();
  const int nb = B.GetVertexCount();
  // The shared edge runs i -> i+1 on A and j -> j-1 on B; the largest i wins.
  int i = na - 1;
  int j = 0;
  for (; i >= 0; --i) {
    for (j = 0; j < nb; ++j)
      if (A.GetVertex(i).IsNear(B.GetVertex(j)) && A.GetVertex(i + 1).IsNear(B.GetVertex(j - 1))) break;
    if (j < nb) break;
  }
  if (i < 0) return false;

  Out.Color = A.Color;
  Out.TextureId = A.TextureId != -1 ? A.TextureId : B.TextureId;
  if (!IsRedundantJunction(A.GetVertex(i + 1), A.GetVertex(i + 2), B.GetVertex(j - 2)))
    Out.AddVector(A.GetVertex(i + 1), true);
  for (int k = i + 2; k <= i + na - 1; ++k) Out.AddVector(A.GetVertex(k), true);
  if (!IsRedundantJunction(A.GetVertex(i), A.GetVertex(i - 1), B.GetVertex(j + 1)))
    Out.AddVector(A.GetVertex(i), true);
  for (int k = j + 1; k <= j + nb - 2; ++k) Out.AddVector(B.GetVertex(k), true);
  return true;
}
