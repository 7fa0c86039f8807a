// Back-to-front ordering of parts for the painter engine: a BSP tree whose inner nodes are the
// puzzle's own cutting planes (face planes as a fallback) and whose leaves hold single parts.
// TBsp3 chains one tree per slab of layers so that a turning slab only moves its own planes.
#pragma once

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
};

class TBsp3 {
 public:
  TBsp3();
  void Clear();
  void AddLayers(const TPlane& Plane, int iFrom, int iTo, const std::vector<TPart*>& Parts,
                 const std::vector<TPlane>& Planes);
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
