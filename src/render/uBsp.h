// Back-to-front ordering of parts for the painter engine: a BSP tree whose inner nodes are the
// puzzle's own cutting planes (face planes as a fallback) and whose leaves hold single parts.
// TBsp3 chains one tree per slab of layers so that a turning slab only moves its own planes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "geometry/uMatrix.h"
#include "geometry/uPlane.h"

class TPart;
class TPuzzle;

using TCallbackPaintPart = std::function<void(TPart* Part, int Flags)>;
using TCallbackIsPlaneVisible = std::function<bool(const TPlane& Plane)>;

class TBsp {
 public:
  TBsp() = default;
  ~TBsp() { Clear(); }
  TBsp(const TBsp&) = delete;
  TBsp& operator=(const TBsp&) = delete;

  void Clear();
  // Turns an empty node into an inner node owning both children (Bsp1 behind, Bsp2 in front).
  void SetBsps(const TPlane& Plane, std::unique_ptr<TBsp> Bsp1, std::unique_ptr<TBsp> Bsp2);
  bool SplitByPlanes(const std::vector<TPlane>& Planes, const std::vector<TPart*>& Parts, bool ForceSplit);
  void Paint(const TCallbackPaintPart& PaintPart, const TCallbackIsPlaneVisible& IsPlaneVisible) const;
  void Trans(const T4x4Matrix& Mat);
  // Whether some leaf below had its place forced (drawn as an outline in changing colours).
  bool HasErrorLeaf() const;

  bool IsSplit() const { return FIsSplit; }
  TPart* Part() const { return FPart; }
  const TPlane& Plane() const { return FPlane; }
  TBsp* Front() const { return FBspFront.get(); }
  TBsp* Back() const { return FBspBack.get(); }

  bool IsError = false;  // a leaf whose place was forced; its part is drawn as an outline

 private:
  friend class TBspBuilder;
  friend class TBsp3;

  bool FIsSplit = false;
  TPart* FPart = nullptr;
  TPlane FPlane;
  std::unique_ptr<TBsp> FBspFront;
  std::unique_ptr<TBsp> FBspBack;
};

struct TBsp3Item {
  int iFrom = 0;
  int iTo = 0;
  std::vector<TPart*> Parts;
  TBsp* Bsp = nullptr;  // the slab's tree, owned by the TBsp3 root
  uint64_t Key = 0;     // what the tree was built from (see TBspGraphics)
  bool Moved = false;   // its planes were moved since: it no longer is the tree of its parts
};

// A slab's tree taken out of the chain, to be put back into the next chain if still valid.
struct TBsp3Slab {
  int iFrom = 0;
  int iTo = 0;
  std::vector<TPart*> Parts;
  uint64_t Key = 0;
  bool Moved = false;
  std::unique_ptr<TBsp> Tree;  // null where the chain could not give it back
};

class TBsp3 {
 public:
  TBsp3();
  void Clear();
  void AddLayers(const TPlane& Plane, int iFrom, int iTo, const std::vector<TPart*>& Parts,
                 const std::vector<TPlane>& Planes);
  // The same with the slab's tree already built from Parts (and Key saying from what).
  void AddLayers(const TPlane& Plane, int iFrom, int iTo, const std::vector<TPart*>& Parts, std::unique_ptr<TBsp> Tree,
                 uint64_t Key);
  // Takes the chain apart into its slabs, in the order they were added, and leaves it empty.
  std::vector<TBsp3Slab> TakeSlabs();
  void Paint(const TCallbackPaintPart& PaintPart, const TCallbackIsPlaneVisible& IsPlaneVisible) const;
  void Trans(const T4x4Matrix& Mat);
  // Moves the trees of the slabs whose first layer is marked in Layers.
  void TransLayers(const T4x4Matrix& Mat, const std::vector<bool>& Layers);
  // The slabs (indices into Items) in the order Paint draws them for this view. False, and Order
  // empty, where the tree is not the chain AddLayers builds.
  bool SlabOrder(const TCallbackIsPlaneVisible& IsPlaneVisible, std::vector<int>& Order) const;

  TBsp* Root() const { return FBsp.get(); }
  const std::vector<std::unique_ptr<TBsp3Item>>& Items() const { return FBspItems; }

 private:
  std::unique_ptr<TBsp> FBsp;
  std::vector<std::unique_ptr<TBsp3Item>> FBspItems;
};

struct TIPlane {
  int AxisNo = 0;
  int LayerTo = 0;
  TPlane Plane;
};

// Diagnostic: searches a separating order of all parts by the axis planes and logs it.
class TSplitOrder {
 public:
  void CalcSplitOrder(TPuzzle& Puzzle);
};
