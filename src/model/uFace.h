// TFace: one planar polygon on the surface of a part, a sticker or a plastic side. A face owns
// its ring of corners (indices into its part's vertex list, with the visibility of the edge
// leaving each corner), its colour, texture and spike levels; it does not own the vertex list,
// which belongs to the part and must outlive the face. Seen from the side the face looks at,
// the corners run counter-clockwise, so the normal follows the right-hand rule.
// Also here: the corner tests shared by the clean-up of faces and of bare outlines.
#pragma once

#include <cassert>
#include <cstdint>
#include <vector>

#include "geometry/uPlane.h"
#include "geometry/uUtils.h"
#include "geometry/uVector.h"

// One corner of a face.
struct TVertex {
  int32_t Index = 0;            // position of the corner's point in the part's vertex list
  bool SegmentVisible = true;   // whether the edge to the next corner is drawn
};

// State of the cached normal corner: ftUnknown means stale; otherwise it is valid and tells
// whether the face is convex.
enum TFaceType { ftUnknown, ftConvex, ftReflex };

class TFace {
 public:
  explicit TFace(std::vector<TVector>* PartVertices);
  // A copy would silently share or lose the vertex list: use Assign on a face of the target part.
  TFace(const TFace&) = delete;
  TFace& operator=(const TFace&) = delete;

  // Colour and texture back to none, ring and spikes emptied; IsStickerVisible is kept.
  void Clear();
  // Colour, texture, ring and spikes of Face. Onto another vertex list the corner points are
  // added with AddVector, so points already there are reused.
  void Assign(const TFace& Face);
  bool IsColored() const { return Color != -1 && IsStickerVisible; }
  void Invalidate() { FConvexity = ftUnknown; }

  int GetVertexCount() const { return static_cast<int>(FVertices.size()); }
  // Corner i taken cyclically (-1 is the last corner); the zero vector for an empty face.
  TVector GetVertex(int i) const;
  // Vertex index of corner i taken cyclically; the face must have a corner.
  int32_t GetVertexIndex(int i) const {
    assert(!FVertices.empty());
    return FVertices[Wrap(i)].Index;
  }
  // Appends a corner unless the last corner already has this index.
  void AddVertexByIndex(int32_t Index, bool Visible);
  // Appends a corner on the first part vertex IsNear Point (true), or on Point appended to the
  // part's vertex list (false).
  bool AddVector(const TVector& Point, bool Visible);
  // Not cyclic: i must be a valid corner.
  bool IsEdgeVisible(int i) const { return FVertices[i].SegmentVisible; }
  void SetEdgeVisibility(int i, bool Visible) { FVertices[i].SegmentVisible = Visible; }
  bool AllEdgesVisible() const;
  // Adds Level unless present, then removes -Level.
  void SetSpike(int32_t Level);
  // n > 0 moves the first corner to the end n times, n < 0 the last to the front |n| times.
  void Rotate(int n);
  // Replaces the ring by Ring as it is: no repeat is skipped, no point looked up. The indices
  // must be valid positions in this face's vertex list.
  void SetVertices(const std::vector<TVertex>& Ring);
  // Room for Count corners, so that a ring built corner by corner is allocated once.
  void ReserveVertices(size_t Count) { FVertices.reserve(Count); }
  // Removes corner i (not cyclic); the cached normal corner becomes stale.
  void DeleteVertex(int i);

  // Unit normal, pointing to the side the face looks at; the zero vector when the face has
  // fewer than three corners or no two non-parallel edges.
  TVector GetNorm() const;
  // The normal and its distance through corner 0.
  TPlane GetPlane() const;
  // Corners within 2.5e-4 of Plane do not count.
  THalfOfPlane HalfPlane(const TPlane& Plane) const;
  // Removes duplicate, straight and folded-back corners; the ring may end below three corners.
  void CheckFace();

  const std::vector<TVertex>& Vertices() const { return FVertices; }
  std::vector<TVector>* PartVertices() const { return FPartVertices; }
  const std::vector<int32_t>& Spikes() const { return FSpikes; }
  TFaceType Convexity() const { return FConvexity; }

  TColor Color = -1;
  int32_t TextureId = -1;
  bool IsStickerVisible = true;  // a hidden sticker keeps its colour but counts as uncoloured

 private:
  int Wrap(int i) const;
  void UpdateNormalIndex() const;

  std::vector<TVector>* FPartVertices;
  std::vector<int32_t> FSpikes;
  // Cache of the corner the normal is computed at; refreshed on first use after a change.
  mutable TFaceType FConvexity = ftUnknown;
  mutable int32_t FNormalIndex = -1;
  std::vector<TVertex> FVertices;
};

// Corner i repeats corner i-1 (same index or IsNear points).
bool IsDuplicateVertex(const TFace& Face, int i);
// Corner i lies on a straight edge between its neighbours.
bool IsStraightVertex(const TFace& Face, int i);
// The outline runs out to corner i and folds back.
bool IsSpikeVertex(const TFace& Face, int i);
// The corner the normal is taken at: an extreme corner, stepped past straight ones; -1 below
// three corners.
int FindNormalVertex(const TFace& Face);
// Same corner count and B is A traversed backwards (points compared with IsNear).
bool IsOppositeFace(const TFace& A, const TFace& B);

// The same corner tests on bare points.
bool IsStraightCorner(const TVector& Prev, const TVector& P, const TVector& Next);
bool IsSpikeCorner(const TVector& Prev, const TVector& P, const TVector& Next);
// Either of the two, with the shared work done once.
bool IsStraightOrSpikeCorner(const TVector& Prev, const TVector& P, const TVector& Next);

// Removes corner i of a ring of corners that carry the visibility of their leaving edge. A
// duplicate hands that visibility to the corner before it: the edge between the two has no
// length, and the edge leaving the duplicate is the one that stays visible on screen.
template <class TCorner>
void EraseCorner(std::vector<TCorner>& Ring, int i, bool Duplicate) {
  const int n = static_cast<int>(Ring.size());
  if (Duplicate && n > 1) Ring[(i + n - 1) % n].SegmentVisible = Ring[i].SegmentVisible;
  Ring.erase(Ring.begin() + i);
}

// The clean-up walk shared by faces and bare outlines: Degenerate(i) tests corner i against its
// current neighbours and Erase(i) removes it; after a removal the walk steps back one corner so
// that the neighbour, which now has a new neighbour, is examined again. Returns whether any
// corner was removed.
template <class TCount, class TDegenerate, class TErase>
bool RemoveDegenerateCorners(TCount Count, TDegenerate Degenerate, TErase Erase) {
  bool Removed = false;
  int i = 0;
  while (i < Count()) {
    if (Degenerate(i)) {
      Erase(i);
      Removed = true;
      if (i > 0) --i;
    } else {
      ++i;
    }
  }
  return Removed;
}
