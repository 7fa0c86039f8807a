// TPartSplitter: splits the visible parts of a puzzle by a sequence of planes, one plane after
// the other, with the very results of splitting the whole part list by each plane in turn (each
// crossed part replaced in place by its inside piece, then its outside piece), but at a cost
// that grows with the parts a plane really crosses. Each part is followed through the whole
// sequence on its own; its extents along the planes' normals, measured once when the part is
// made, rule out at once every plane that cannot cross it, and only the planes left are tested
// on its vertices. Parallel planes in ascending order (the planes of an axis) are searched by
// bisection. The new part list is built in one pass, in the order the plane-by-plane split
// would leave it.
// Nothing in the puzzle changes until Commit, so a caller that finds a limit exceeded can drop
// the result and redo the split its own way.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "geometry/uPlane.h"
#include "geometry/uUtils.h"
#include "model/uPart.h"
#include "model/uPuzzleBase.h"

// One plane of a split: the outside piece gets a cap of Color1 with edge mask Edges1, the
// inside piece a cap of Color2 with mask Edges2.
struct TSplitPlane {
  TPlane Plane;
  TColor Color1 = -1;
  TColor Color2 = -1;
  int32_t Edges1 = 0;
  int32_t Edges2 = 0;
};

class TPartSplitter {
 public:
  // Called after every part a plane crossed with the number of crossings so far; false stops
  // the split (Run then returns false).
  using TProgress = std::function<bool(uint64_t Crossings)>;

  explicit TPartSplitter(std::span<const TSplitPlane> Planes);

  // Splits the parts of Puzzle; false when Progress stopped it. The puzzle is not changed.
  bool Run(const TPuzzleBase& Puzzle, const TProgress& Progress = {});
  // Parts crossed by each plane, in plane order, as the plane-by-plane split counts them.
  const std::vector<uint64_t>& Crossed() const { return FCrossed; }
  // Replaces the puzzle's parts by the result of Run (parts that no plane crossed are moved
  // over, crossed ones freed) and marks the part positions stale.
  void Commit(TPuzzleBase& Puzzle);

 private:
  // A run of consecutive planes with the same normal.
  struct TGroup {
    size_t Begin, End;
    TVector Normal;
    bool Ascending;           // offsets non-decreasing and finite: bisection applies
    TReal NormalMagnitude;    // largest |component| of the normal
    TReal LargestOffset;      // largest |offset| in the run
    int Coordinate;           // the coordinate the normal is the unit vector of, or -1
  };
  // A part on the stack of the split. Its extents along every group's normal are in FExtents,
  // at the item's depth: the stack only grows and shrinks at its top, so the depth's slots are
  // the item's for as long as it lives, and no piece allocates its own.
  struct TItem {
    std::unique_ptr<TPart> Piece;  // null for an original part, which stays in the puzzle
    const TPart* Part;
    size_t NextPlane;
    size_t Extents;  // position of its lows in FExtents; its highs follow, one per group
    TReal Scale;     // largest |coordinate|; the rounding of the extents grows with it
    bool Exact;      // extents unusable (a non-finite coordinate): test every plane
  };
  struct TOutput {
    std::unique_ptr<TPart> Piece;
    int32_t Original;  // part number when Piece is null
  };

  // Puts Part on top of the stack with its extents measured.
  void Push(std::unique_ptr<TPart> Piece, const TPart* Part, size_t NextPlane);
  void Measure(TItem& Item);
  const TReal* Low(const TItem& Item) const { return FExtents.data() + Item.Extents; }
  const TReal* High(const TItem& Item) const { return FExtents.data() + Item.Extents + FGroups.size(); }
  bool MayCross(const TItem& Item, size_t PlaneNo) const;
  // The first plane from Item.NextPlane on that may cross the part; the plane count when none.
  size_t NextCandidate(const TItem& Item) const;

  std::vector<TSplitPlane> FPlanes;
  std::vector<TReal> FOffset;  // distance times |normal|², as the vertex test measures it
  std::vector<size_t> FGroupOf;
  std::vector<TGroup> FGroups;
  std::vector<uint64_t> FCrossed;
  std::vector<TOutput> FOutput;
  // Working storage of Run, kept from one crossed part to the next.
  std::vector<TItem> FStack;
  std::vector<TReal> FExtents;
  std::vector<std::unique_ptr<TPart>> FPieces;
};
