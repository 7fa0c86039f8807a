#include "model/uPartSplitter.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "model/uPartUtils.h"

namespace {

// The extents are v·N, the vertex test (v - N·d)·N: the two differ by rounding only, a few
// units in the last place of the magnitudes involved (about 1e-19 of them). A plane is ruled out
// only when it misses the extents by this much more of those magnitudes, so that the vertex
// test would certainly have found no crossing either.
constexpr TReal kRoundingMargin = 1e-12L;

bool SameBits(const TVector& A, const TVector& B) {
  return A.FData[0] == B.FData[0] && A.FData[1] == B.FData[1] && A.FData[2] == B.FData[2];
}

bool IsFinite(const TVector& V) {
  return std::isfinite(V.FData[0]) && std::isfinite(V.FData[1]) && std::isfinite(V.FData[2]);
}

// NaN when a component is NaN (std::max would drop it), so that such a part is left to the
// vertex tests whatever coordinate its extents are read from.
TReal LargestComponent(const TVector& V) {
  if (std::isnan(V.FData[0]) || std::isnan(V.FData[1]) || std::isnan(V.FData[2]))
    return std::numeric_limits<TReal>::quiet_NaN();
  return std::max({std::fabs(V.FData[0]), std::fabs(V.FData[1]), std::fabs(V.FData[2])});
}

// c when V is the unit vector along coordinate c (the other two components zeros), else -1.
// Along it the projection v·N is v's coordinate c itself: the zero terms add nothing to a finite
// sum but the sign of a zero, and zeros of either sign compare alike, which is all the extents
// are used for. (A part with a coordinate not finite is left to the vertex tests anyway.)
int UnitCoordinate(const TVector& V) {
  for (int c = 0; c < 3; ++c)
    if (V.FData[c] == 1 && V.FData[(c + 1) % 3] == 0 && V.FData[(c + 2) % 3] == 0) return c;
  return -1;
}

}  // namespace

TPartSplitter::TPartSplitter(std::span<const TSplitPlane> Planes) : FPlanes(Planes.begin(), Planes.end()) {
  for (const TSplitPlane& S : FPlanes)
    FOffset.push_back((S.Plane.NormVect * S.Plane.NormDistance).ScalarMult(S.Plane.NormVect));
  for (size_t k = 0; k < FPlanes.size(); ++k) {
    const TPlane& P = FPlanes[k].Plane;
    if (FGroups.empty() || !SameBits(FGroups.back().Normal, P.NormVect))
      FGroups.push_back(
          {k, k, P.NormVect, IsFinite(P.NormVect), LargestComponent(P.NormVect), 0, UnitCoordinate(P.NormVect)});
    TGroup& G = FGroups.back();
    G.End = k + 1;
    G.LargestOffset = std::max(G.LargestOffset, std::fabs(P.NormDistance));
    if (!std::isfinite(FOffset[k]) || (k > G.Begin && FOffset[k] < FOffset[k - 1])) G.Ascending = false;
    FGroupOf.push_back(FGroups.size() - 1);
  }
}

void TPartSplitter::Push(std::unique_ptr<TPart> Piece, const TPart* Part, size_t NextPlane) {
  const size_t Slots = 2 * FGroups.size();
  const size_t Extents = FStack.size() * Slots;
  if (FExtents.size() < Extents + Slots) FExtents.resize(Extents + Slots);
  FStack.push_back({std::move(Piece), Part, NextPlane, Extents, 0, false});
  Measure(FStack.back());
}

void TPartSplitter::Measure(TItem& Item) {
  const std::vector<TVector>& Vertices = Item.Part->Vertices();
  const size_t Groups = FGroups.size();
  TReal* Low = FExtents.data() + Item.Extents;
  TReal* High = Low + Groups;
  std::fill(Low, Low + Groups, std::numeric_limits<TReal>::infinity());
  std::fill(High, High + Groups, -std::numeric_limits<TReal>::infinity());
  Item.Scale = 0;
  Item.Exact = false;
  for (const TVector& V : Vertices) {
    const TReal Largest = LargestComponent(V);
    Item.Scale = std::isnan(Largest) ? Largest : std::max(Item.Scale, Largest);
    for (size_t g = 0; g < Groups; ++g) {
      const int c = FGroups[g].Coordinate;
      const TReal p = c >= 0 ? V.FData[c] : V.ScalarMult(FGroups[g].Normal);
      if (p < Low[g]) Low[g] = p;
      if (p > High[g]) High[g] = p;
    }
  }
  // A non-finite coordinate or projection makes the extents meaningless: every plane is then
  // left to the vertex test. (A NaN compares false and never becomes Low or High.)
  if (!std::isfinite(Item.Scale)) Item.Exact = true;
  for (size_t g = 0; g < Groups && !Item.Exact && !Vertices.empty(); ++g)
    if (!std::isfinite(Low[g]) || !std::isfinite(High[g])) Item.Exact = true;
  // A part without vertices is never crossed.
  if (Vertices.empty()) Item.NextPlane = FPlanes.size();
}

bool TPartSplitter::MayCross(const TItem& Item, size_t PlaneNo) const {
  const size_t g = FGroupOf[PlaneNo];
  const TGroup& G = FGroups[g];
  const TReal Margin = kRoundingMargin * (1 + 3 * G.NormalMagnitude * (Item.Scale + G.LargestOffset * G.NormalMagnitude));
  const TReal Tolerance = TPart::kTolerance;
  // Written so that anything not a number leaves the plane to the vertex test.
  return !(High(Item)[g] - FOffset[PlaneNo] <= Tolerance - Margin) &&
         !(Low(Item)[g] - FOffset[PlaneNo] >= -Tolerance + Margin);
}

size_t TPartSplitter::NextCandidate(const TItem& Item) const {
  const size_t Count = FPlanes.size();
  size_t k = Item.NextPlane;
  while (k < Count) {
    if (Item.Exact) return k;
    const size_t g = FGroupOf[k];
    const TGroup& G = FGroups[g];
    if (!G.Ascending) {
      if (MayCross(Item, k)) return k;
      ++k;
      continue;
    }
    // Only offsets within the extents, narrowed by the tolerance, can be crossings.
    const TReal Margin =
        kRoundingMargin * (1 + 3 * G.NormalMagnitude * (Item.Scale + G.LargestOffset * G.NormalMagnitude));
    const TReal Lowest = Low(Item)[g] + TPart::kTolerance - Margin;
    const auto First = std::lower_bound(FOffset.begin() + k, FOffset.begin() + G.End, Lowest);
    const size_t j = First - FOffset.begin();
    if (j < G.End && MayCross(Item, j)) return j;
    k = G.End;
  }
  return Count;
}

bool TPartSplitter::Run(const TPuzzleBase& Puzzle, const TProgress& Progress) {
  const size_t Count = FPlanes.size();
  FCrossed.assign(Count, 0);
  FOutput.clear();
  FOutput.reserve(Puzzle.FParts.size());
  uint64_t Crossings = 0;
  // Depth first, inside piece before outside piece: the order the plane-by-plane split leaves.
  FStack.clear();
  for (size_t p = 0; p < Puzzle.FParts.size(); ++p) {
    const TPart* Part = Puzzle.FParts[p].get();
    if (!Part->Visible() || Count == 0) {
      FOutput.push_back({nullptr, static_cast<int32_t>(p)});
      continue;
    }
    Push(nullptr, Part, 0);
    while (!FStack.empty()) {
      TItem& Top = FStack.back();
      size_t k = NextCandidate(Top);
      while (k < Count && Top.Part->HalfPlane(FPlanes[k].Plane) != hopIntersect) {
        Top.NextPlane = k + 1;
        k = NextCandidate(Top);
      }
      if (k == Count) {
        FOutput.push_back({std::move(Top.Piece), static_cast<int32_t>(p)});
        FStack.pop_back();
        continue;
      }
      const TSplitPlane& S = FPlanes[k];
      FPieces.clear();
      TPartUtils::SplitPart(*Top.Part, S.Plane, FPieces, S.Color2, S.Edges2, S.Color1, S.Edges1);
      FStack.pop_back();
      for (int i = 1; i >= 0; --i) {
        const TPart* Piece = FPieces[i].get();
        Push(std::move(FPieces[i]), Piece, k + 1);
      }
      ++FCrossed[k];
      if (Progress && !Progress(++Crossings)) {
        FStack.clear();
        return false;
      }
    }
  }
  return true;
}

void TPartSplitter::Commit(TPuzzleBase& Puzzle) {
  std::vector<std::unique_ptr<TPart>> Parts;
  Parts.reserve(FOutput.size());
  for (TOutput& O : FOutput) Parts.push_back(O.Piece ? std::move(O.Piece) : std::move(Puzzle.FParts[O.Original]));
  FOutput.clear();
  Puzzle.FParts = std::move(Parts);
  Puzzle.PositionsInvalidate();
}
