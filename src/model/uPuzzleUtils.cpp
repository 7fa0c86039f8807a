/*
 * Edits the part list of a puzzle for the figure commands and tests its stickers for the solved
 * checks. Cutting, gluing and removing change FParts here and then invalidate the position table,
 * because part numbers shift; splitting goes through a TPartSplitter, Run first and Commit after.
 * The tests walk the faces of visible parts, several through ForEachVisibleFace, whose visitor
 * ends the walk by returning false, so a check stops at the first counterexample and passes when
 * there are no stickers. The row and column rules also read the position table, so it must not be
 * stale without being marked so.
 */
#include "model/uPuzzleUtils.h"

#include <algorithm>
#include <array>
#include <memory>

#include "model/uPartSplitter.h"
#include "model/uPartUtils.h"

namespace {

using TPartList = std::vector<std::unique_ptr<TPart>>;

// Compares addresses only and never looks into Part, so a pointer that belongs to another puzzle
// simply yields -1.
int IndexOfPart(const TPartList& Parts, const TPart* Part) {
  for (size_t i = 0; i < Parts.size(); ++i)
    if (Parts[i].get() == Part) return static_cast<int>(i);
  return -1;
}

// Looks at the colour itself instead of IsColored, so a part whose stickers are hidden still
// counts as coloured and survives RemoveGrayParts.
bool HasColoredFace(const TPart& Part) {
  return std::any_of(Part.Faces().begin(), Part.Faces().end(), [](const auto& Face) { return Face->Color != -1; });
}

bool IsWholeSticker(const TFace& Face) { return Face.IsColored() && Face.AllEdgesVisible(); }

// Calls Visit(Face) for every face of every visible part, in part and face order, until it
// returns false; returns whether the walk went to the end.
template <class TVisit>
bool ForEachVisibleFace(const TPuzzleBase& Puzzle, TVisit Visit) {
  for (const auto& Part : Puzzle.FParts) {
    if (!Part->Visible()) continue;
    for (const auto& Face : Part->Faces())
      if (!Visit(*Face)) return false;
  }
  return true;
}

// --- Row and column rules ---

// Layer index of a part on each of the first three axes, kNoLayer where it is not defined (the
// part spans several layers, or the puzzle has fewer axes). An undefined index equals nothing,
// not even another undefined one: such a part can share no row with anything.
constexpr int32_t kNoLayer = -1;
using TGridPosition = std::array<int32_t, 3>;

TGridPosition PartLayerIndices(const TPuzzleBase& Puzzle, int PartNo) {
  TGridPosition Position{kNoLayer, kNoLayer, kNoLayer};
  const int Axes = std::min<int>(3, static_cast<int>(Puzzle.FAxes.size()));
  for (int a = 0; a < Axes; ++a) {
    const TPartPosition Range = Puzzle.GetPartPosition(a, PartNo);
    // A part spanning layers 0 to 1 keeps kNoLayer here, and so does a part without vertices,
    // whose range is empty (iFrom > iTo).
    if (Range.iFrom == Range.iTo) Position[a] = Range.iFrom;
  }
  return Position;
}

// Testing A alone is enough: if A is defined and equals B, B is defined too.
bool Same(int32_t A, int32_t B) { return A != kNoLayer && A == B; }

// Axis a picks the layer both parts must share; b and c are then the row and column directions.
// With a = 0, positions (2,0,1) and (2,0,3) match through b, while (2,0,1) and (2,1,3) do not
// match.
bool SameRowCol(const TGridPosition& P, const TGridPosition& Q, int a, int b, int c) {
  return Same(P[a], Q[a]) && (Same(P[b], Q[b]) || Same(P[c], Q[c]));
}

bool SameRowColDiag(const TGridPosition& P, const TGridPosition& Q, int a, int b, int c) {
  if (!Same(P[a], Q[a])) return false;
  if (Same(P[b], Q[b]) || Same(P[c], Q[c])) return true;
  // Both on the main diagonal: (b,c) = (0,0) and (2,2) match although they share no row or column.
  if (Same(P[b], P[c]) && Same(Q[b], Q[c])) return true;
  // Needed because the sums below would accept an undefined index: kNoLayer with layer 4 also
  // gives -1 + 4 = 3. Real anti-diagonal cells are pairs such as (0,3) and (1,2).
  const bool Defined = P[b] != kNoLayer && P[c] != kNoLayer && Q[b] != kNoLayer && Q[c] != kNoLayer;
  // The anti-diagonal of a four-layer grid.
  return Defined && P[b] + P[c] == 3 && Q[b] + Q[c] == 3;
}

// The plane and the layer position are worked out once per sticker, because the pair loop in
// CheckGridRule reads them again for every partner.
struct TGridSticker {
  const TFace* Face;
  int PartNo;
  TPlane Plane;
  TGridPosition Position;
};

using TGridMatch = bool (*)(const TGridPosition&, const TGridPosition&, int, int, int);

// False when two stickers of one colour, in one plane and on different parts, match for some
// rotation of the first three axes.
bool CheckGridRule(const TPuzzleBase& Puzzle, TGridMatch Match) {
  std::vector<TGridSticker> Stickers;
  for (int p = 0; p < static_cast<int>(Puzzle.FParts.size()); ++p) {
    const TPart& Part = *Puzzle.FParts[p];
    if (!Part.Visible()) continue;
    bool PositionKnown = false;
    TGridPosition Position{};
    for (const auto& Face : Part.Faces()) {
      if (!Face->IsColored()) continue;
      // All faces of a part share its position, so the table is asked once per part, and not at
      // all for parts without a coloured face.
      if (!PositionKnown) Position = PartLayerIndices(Puzzle, p);
      PositionKnown = true;
      Stickers.push_back({Face.get(), p, Face->GetPlane(), Position});
    }
  }
  // Each of the three axes takes the role of a once. The swapped orders of b and c are not needed,
  // since both match functions give the same answer with b and c exchanged.
  static constexpr int kRotations[3][3] = {{0, 1, 2}, {1, 2, 0}, {2, 0, 1}};
  for (size_t i = 0; i < Stickers.size(); ++i) {
    const TGridSticker& F = Stickers[i];
    for (size_t j = i + 1; j < Stickers.size(); ++j) {
      const TGridSticker& G = Stickers[j];
      // Stickers of one part are skipped: they share that part's position and would match each
      // other wherever it is defined.
      if (G.PartNo == F.PartNo || G.Face->Color != F.Face->Color || !G.Plane.IsNear(F.Plane)) continue;
      for (const auto& r : kRotations)
        if (Match(F.Position, G.Position, r[0], r[1], r[2])) return false;
    }
  }
  return true;
}

// Face A runs from corner i to i+1 where face B runs from corner j to j-1.
bool ShareEdgeOpposite(const TFace& A, const TFace& B) {
  // Neighbouring faces that list their corners in the same sense run along a common edge in
  // opposite directions, hence i+1 against j-1. Both ends must coincide, so edges that overlap
  // only partly do not count. The loops ask for the corner after the last and the one before the
  // first, so GetVertex has to wrap round.
  for (int i = 0; i < A.GetVertexCount(); ++i)
    for (int j = 0; j < B.GetVertexCount(); ++j)
      if (A.GetVertex(i).IsNear(B.GetVertex(j)) && A.GetVertex(i + 1).IsNear(B.GetVertex(j - 1))) return true;
  return false;
}

}  // namespace

// --- Construction ---

void TPuzzleUtils::CutByPlane(TPuzzleBase& Puzzle, const TPlane& Plane, TColor Color, int32_t InvisibleEdges) {
  // One pass that builds the new list: replacing parts in place would move the rest each time.
  TPartList Kept;
  Kept.reserve(Puzzle.FParts.size());
  for (auto& Part : Puzzle.FParts) {
    if (!Part->Visible()) {
      // From here until the new list is assigned, FParts holds empty pointers, so nothing in this
      // loop may go back to an earlier entry.
      Kept.push_back(std::move(Part));
      continue;
    }
    switch (Part->HalfPlane(Plane)) {
      case hopIntersect:
        // The outside piece is appended to Kept at the point the part had reached, which preserves
        // part order. The original stays behind in the old list.
        TPartUtils::CutPart(*Part, Plane, Kept, Color, InvisibleEdges);
        break;
      // Not moved to Kept, so the part is freed when FParts is replaced below, as are the
      // originals of the cut parts.
      case hopInside:
        break;
      case hopOutside:
      case hopInPlane:
        Kept.push_back(std::move(Part));
        break;
    }
  }
  Puzzle.FParts = std::move(Kept);
  // The part count alone would not reveal the change: when parts are only cut and none is removed,
  // the count stays the same while the shapes differ.
  Puzzle.PositionsInvalidate();
}

// Both pieces are cut from the part itself (CutPart leaves it unchanged), so the faces of both
// keep their textures.
void TPuzzleUtils::SplitByPlane(TPuzzleBase& Puzzle, const TPlane& Plane, TColor Color1, TColor Color2,
                                int32_t InvisibleEdges1, int32_t InvisibleEdges2) {
  // A list of one plane, so this runs through the same splitter as SplitByAxes.
  const TSplitPlane Split{Plane, Color1, Color2, InvisibleEdges1, InvisibleEdges2};
  TPartSplitter Splitter({&Split, 1});
  Splitter.Run(Puzzle);
  Splitter.Commit(Puzzle);
}

std::vector<TSplitPlane> TPuzzleUtils::AxesSplitPlanes(const TPuzzleBase& Puzzle) {
  std::vector<TSplitPlane> Planes;
  // An axis with 3 layers gives 2 planes, the upper boundaries of layers 0 and 1; the last layer
  // has nothing beyond it to split from. Writing l + 1 < size keeps an axis without layers from
  // underflowing.
  for (const auto& Axis : Puzzle.FAxes)
    for (int l = 0; l + 1 < static_cast<int>(Axis->Layers.size()); ++l) Planes.push_back({Axis->GetLayerPlaneTo(l)});
  return Planes;
}

void TPuzzleUtils::SplitByAxes(TPuzzleBase& Puzzle) {
  TPartSplitter Splitter(AxesSplitPlanes(Puzzle));
  Splitter.Run(Puzzle);
  Splitter.Commit(Puzzle);
}

bool TPuzzleUtils::CombineParts(TPuzzleBase& Puzzle, const TPart* Part1, const TPart* Part2) {
  TPartList& Parts = Puzzle.FParts;
  const int a = IndexOfPart(Parts, Part1);
  const int b = IndexOfPart(Parts, Part2);
  // Tested before the parts are read, since either pointer may not belong to this puzzle.
  if (a < 0 || b < 0 || a == b) return false;
  auto Combined = std::make_unique<TPart>();
  // The glued part is built aside, so a failure leaves the list untouched.
  if (!TPartUtils::CombineParts(*Part1, *Part2, *Combined)) return false;
  // The higher index goes first, so that the lower one still points at its part. Part1 and Part2
  // are freed by these two lines and must not be used after them.
  Parts.erase(Parts.begin() + std::max(a, b));
  Parts.erase(Parts.begin() + std::min(a, b));
  // Erasing a part in front of Part1 moves its place down by one: with a = 5 and b = 2 the new
  // part goes to index 4, with a = 2 and b = 5 it stays at 2.
  Parts.insert(Parts.begin() + (b < a ? a - 1 : a), std::move(Combined));
  Puzzle.PositionsInvalidate();
  return true;
}

void TPuzzleUtils::RemoveGrayParts(TPuzzleBase& Puzzle) {
  TPartList& Parts = Puzzle.FParts;
  // Hidden parts stay whatever their colours. The survivors close up, so part numbers after a
  // removed part drop.
  Parts.erase(std::remove_if(Parts.begin(), Parts.end(),
                             [](const auto& Part) { return Part->Visible() && !HasColoredFace(*Part); }),
              Parts.end());
  Puzzle.PositionsInvalidate();
}

// Only a flag on each part changes; the list and its part numbers stay as they are, as in the two
// methods below.
void TPuzzleUtils::SetAllVisible(TPuzzleBase& Puzzle) {
  for (const auto& Part : Puzzle.FParts) Part->SetVisible(true);
}

void TPuzzleUtils::SetAllInvisible(TPuzzleBase& Puzzle) {
  for (const auto& Part : Puzzle.FParts) Part->SetVisible(false);
}

void TPuzzleUtils::InvertVisibility(TPuzzleBase& Puzzle) {
  for (const auto& Part : Puzzle.FParts) Part->SetVisible(!Part->Visible());
}

void TPuzzleUtils::SetPartVisible(TPuzzleBase& Puzzle, int PartNo) {
  if (PartNo >= 0 && PartNo < static_cast<int>(Puzzle.FParts.size())) Puzzle.FParts[PartNo]->SetVisible(true);
}

TPart* TPuzzleUtils::GetVisiblePartContaining(const TPuzzleBase& Puzzle, const TVector& V) {
  for (const auto& Part : Puzzle.FParts)
    if (Part->Visible() && Part->Contains(V)) return Part.get();
  return nullptr;
}

TFace* TPuzzleUtils::GetNearestVisibleFace(const TPuzzleBase& Puzzle, const TVector& V) {
  const TPart* Part = GetVisiblePartContaining(Puzzle, V);
  return Part ? TPartUtils::GetNearestFace(*Part, V) : nullptr;
}

bool TPuzzleUtils::SideHasTexture(const TPuzzleBase& Puzzle, int AxisNo, bool Dir, int32_t TextureId) {
  if (AxisNo < 0 || AxisNo >= static_cast<int>(Puzzle.FAxes.size())) return false;
  const TVector& N = Puzzle.FAxes[AxisNo]->Line.NormVector;
  // The visitor returns false on a hit, which makes the walk report that it was cut short; the
  // negation turns that into true for found.
  return !ForEachVisibleFace(Puzzle, [&](const TFace& Face) {
    if (Face.TextureId != TextureId) return true;
    const TVector FaceNormal = Face.GetNorm();
    return !(Dir ? FaceNormal.IsNear(N) : FaceNormal.IsNearOpposite(N));
  });
}

// --- Solved-check tests ---

void TPuzzleUtils::GetColoredFaces(const TPuzzleBase& Puzzle, std::vector<TFace*>& Faces) {
  for (const auto& Part : Puzzle.FParts) {
    if (!Part->Visible()) continue;
    for (const auto& Face : Part->Faces())
      if (Face->IsColored()) Faces.push_back(Face.get());
  }
}

int TPuzzleUtils::GetColoredFacesCount(const TPuzzleBase& Puzzle) {
  int Count = 0;
  ForEachVisibleFace(Puzzle, [&](const TFace& Face) {
    if (Face.Color >= 0) ++Count;
    return true;
  });
  return Count;
}

// Colours already in the list on entry count as seen and are not appended again.
void TPuzzleUtils::ListUniqueColors(const TPuzzleBase& Puzzle, std::vector<TColor>& Colors, bool IgnoreInvisibleEdges) {
  ForEachVisibleFace(Puzzle, [&](const TFace& Face) {
    if (Face.IsColored() && (!IgnoreInvisibleEdges || Face.AllEdgesVisible()) &&
        std::find(Colors.begin(), Colors.end(), Face.Color) == Colors.end())
      Colors.push_back(Face.Color);
    return true;
  });
}

int TPuzzleUtils::CountUniquePlanes(const TPuzzleBase& Puzzle) {
  std::vector<TPlane> Planes;
  ForEachVisibleFace(Puzzle, [&](const TFace& Face) {
    if (!IsWholeSticker(Face)) return true;
    const TPlane Plane = Face.GetPlane();
    // Planes are compared with a tolerance, so each new one is checked against the first plane
    // kept of every group instead of being looked up by exact value.
    if (std::none_of(Planes.begin(), Planes.end(), [&](const TPlane& P) { return P.IsNear(Plane); }))
      Planes.push_back(Plane);
    return true;
  });
  return static_cast<int>(Planes.size());
}

// Hidden stickers take part: a sticker keeps its colour when hidden, and a hidden one looking
// the wrong way still means the colour is scattered.
bool TPuzzleUtils::CheckColorHasSingleDirection(const TPuzzleBase& Puzzle, TColor Color, bool WithOpposite) {
  bool HaveReference = false;
  TVector Reference;
  // The first matching face only sets the reference and later ones are measured against it, not
  // against each other. A colour with no whole face passes.
  return ForEachVisibleFace(Puzzle, [&](const TFace& Face) {
    if (Face.Color != Color || !Face.AllEdgesVisible()) return true;
    const TVector Normal = Face.GetNorm();
    if (!HaveReference) {
      Reference = Normal;
      HaveReference = true;
      return true;
    }
    return Normal.IsNear(Reference) || (WithOpposite && Normal.IsNearOpposite(Reference));
  });
}

// The colours come from shown stickers only, but the test run for each of them also takes in its
// hidden ones.
bool TPuzzleUtils::CheckEachColorHasSingleDirection(const TPuzzleBase& Puzzle, bool WithOpposite) {
  std::vector<TColor> Colors;
  ListUniqueColors(Puzzle, Colors, true);
  return std::all_of(Colors.begin(), Colors.end(),
                     [&](TColor Color) { return CheckColorHasSingleDirection(Puzzle, Color, WithOpposite); });
}

bool TPuzzleUtils::CheckEachFaceConsistsOfDifferentColors(const TPuzzleBase& Puzzle) {
  std::vector<TFace*> Faces;
  GetColoredFaces(Puzzle, Faces);
  std::vector<TPlane> Planes;
  Planes.reserve(Faces.size());
  for (const TFace* Face : Faces) Planes.push_back(Face->GetPlane());
  // Faces of the same part are compared too, unlike in the grid rules: two coplanar stickers of
  // one colour on one part already fail. The planes are computed beforehand because the pairs grow
  // with the square of the count, 100 faces giving 4950.
  for (size_t i = 0; i < Faces.size(); ++i)
    for (size_t j = i + 1; j < Faces.size(); ++j)
      if (Faces[i]->Color == Faces[j]->Color && Planes[i].IsNear(Planes[j])) return false;
  return true;
}

bool TPuzzleUtils::CheckEachRowColConsistsOfDifferentColors(const TPuzzleBase& Puzzle) {
  return CheckGridRule(Puzzle, SameRowCol);
}

bool TPuzzleUtils::CheckEachRowColDiagConsistsOfDifferentColors(const TPuzzleBase& Puzzle) {
  return CheckGridRule(Puzzle, SameRowColDiag);
}

// The first face seen in a plane decides that plane's colour.
bool TPuzzleUtils::CheckEachPlaneHasOneColor(const TPuzzleBase& Puzzle) {
  struct TPlaneColor {
    TPlane Plane;
    TColor Color;
  };
  std::vector<TPlaneColor> Seen;
  return ForEachVisibleFace(Puzzle, [&](const TFace& Face) {
    if (!IsWholeSticker(Face)) return true;
    const TPlane Plane = Face.GetPlane();
    const auto Found = std::find_if(Seen.begin(), Seen.end(), [&](const TPlaneColor& S) { return S.Plane.IsNear(Plane); });
    if (Found == Seen.end()) {
      Seen.push_back({Plane, Face.Color});
      return true;
    }
    return Found->Color == Face.Color;
  });
}

bool TPuzzleUtils::CheckAdjoiningFacesHaveSameColors(const TPuzzleBase& Puzzle) {
  struct TSticker {
    const TFace* Face;
    const TPart* Part;
  };
  std::vector<TSticker> Stickers;
  for (const auto& Part : Puzzle.FParts) {
    if (!Part->Visible()) continue;
    for (const auto& Face : Part->Faces())
      if (Face->IsColored()) Stickers.push_back({Face.get(), Part.get()});
  }
  for (size_t i = 0; i < Stickers.size(); ++i)
    for (size_t j = i + 1; j < Stickers.size(); ++j) {
      const TSticker& A = Stickers[i];
      const TSticker& B = Stickers[j];
      // Without the part test, a corner piece with two colours would fail on its own edge. The
      // corner-by-corner edge search comes last, so it runs only for pairs that differ in both
      // part and colour.
      if (A.Part != B.Part && A.Face->Color != B.Face->Color && ShareEdgeOpposite(*A.Face, *B.Face)) return false;
    }
  return true;
}
