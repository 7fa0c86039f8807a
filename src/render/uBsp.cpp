#include "render/uBsp.h"

#include <algorithm>
#include <cmath>

#include "geometry/uErrors.h"
#include "geometry/uUtils.h"
#include "model/uPart.h"
#include "model/uPuzzle.h"
#include "render/uBspBuilder.h"

namespace {

// Visible parts sorted by their side of Plane. A part lying in or across the plane stops the
// scan: such a plane cannot separate this set, whatever the remaining parts do.
struct TSideScan {
  std::vector<TPart*> Back;   // inside: the negative side
  std::vector<TPart*> Front;  // outside: the side the normal points to
  bool Straddle = false;
};

TSideScan ScanSides(const TPlane& Plane, const std::vector<TPart*>& Parts) {
  TSideScan Scan;
  for (TPart* Part : Parts) {
    if (!Part->Visible()) continue;
    THalfOfPlane Side = Part->HalfPlane(Plane);
    if (Side == hopInside) {
      Scan.Back.push_back(Part);
    } else if (Side == hopOutside) {
      Scan.Front.push_back(Part);
    } else {
      Scan.Straddle = true;
      break;
    }
  }
  return Scan;
}

}  // namespace

void TBsp::Clear() {
  if (FIsSplit) {
    FBspFront.reset();
    FBspBack.reset();
  }
  FIsSplit = false;
  FPart = nullptr;
}

void TBsp::SetBsps(const TPlane& Plane, std::unique_ptr<TBsp> Bsp1, std::unique_ptr<TBsp> Bsp2) {
  if (FIsSplit || FPart) throw EQuorvexError("TBsp.SetBsps: Bsp not empty");
  if (!Bsp1 || !Bsp2) throw EQuorvexError("TBsp.SetBsps: Bsp must be non-nil");
  FPlane = Plane;
  FBspBack = std::move(Bsp1);
  FBspFront = std::move(Bsp2);
  FIsSplit = true;
}

bool TBsp::SplitByPlanes(const std::vector<TPlane>& Planes, const std::vector<TPart*>& Parts, bool ForceSplit) {
  if (FIsSplit || FPart) throw EQuorvexError("TBsp.SplitByPlanes: Bsp not empty");
  return TBspBuilder(Parts).Build(*this, Planes, ForceSplit);
}

void TBsp::Paint(const TCallbackPaintPart& PaintPart, const TCallbackIsPlaneVisible& IsPlaneVisible) const {
  if (FIsSplit) {
    // The viewer on the positive side sees the front subtree over the back one.
    bool ViewerInFront = IsPlaneVisible(FPlane);
    const TBsp* First = ViewerInFront ? FBspBack.get() : FBspFront.get();
    const TBsp* Second = ViewerInFront ? FBspFront.get() : FBspBack.get();
    First->Paint(PaintPart, IsPlaneVisible);
    Second->Paint(PaintPart, IsPlaneVisible);
  } else if (FPart) {
    PaintPart(FPart, IsError ? 1 : 0);
  }
}

void TBsp::Trans(const T4x4Matrix& Mat) {
  if (!FIsSplit) return;
  FPlane.Trans(Mat);
  FBspFront->Trans(Mat);
  FBspBack->Trans(Mat);
}

bool TBsp::HasErrorLeaf() const {
  if (FIsSplit) return FBspBack->HasErrorLeaf() || FBspFront->HasErrorLeaf();
  return IsError;
}

TBsp3::TBsp3() : FBsp(std::make_unique<TBsp>()) {}

void TBsp3::Clear() {
  FBspItems.clear();
  FBsp->Clear();
}

void TBsp3::AddLayers(const TPlane& Plane, int iFrom, int iTo, const std::vector<TPart*>& Parts,
                      const std::vector<TPlane>& Planes) {
  auto Tree = std::make_unique<TBsp>();
  Tree->SplitByPlanes(Planes, Parts, true);
  AddLayers(Plane, iFrom, iTo, Parts, std::move(Tree), 0);
}

void TBsp3::AddLayers(const TPlane& Plane, int iFrom, int iTo, const std::vector<TPart*>& Parts,
                      std::unique_ptr<TBsp> Tree, uint64_t Key) {
  auto Item = std::make_unique<TBsp3Item>();
  Item->iFrom = iFrom;
  Item->iTo = iTo;
  Item->Parts = Parts;
  Item->Key = Key;
  Item->Bsp = Tree.get();
  // The lowest layer's lower bound lies far out (-1000): that slab starts the chain in the root.
  if (std::fabs(Plane.NormDistance) >= 10) {
    if (FBsp->FIsSplit || FBsp->FPart) throw EQuorvexError("TBsp.SplitByPlanes: Bsp not empty");
    FBsp = std::move(Tree);
  } else {
    // The slabs added so far lie below the new slab's lower plane, the new one above it.
    auto Root = std::make_unique<TBsp>();
    Root->SetBsps(Plane, std::move(FBsp), std::move(Tree));
    FBsp = std::move(Root);
  }
  FBspItems.push_back(std::move(Item));
}

// The chain AddLayers builds: each node holds the slabs added before behind its plane and the
// next slab in front; the first slab is the innermost node's back or the innermost node itself.
std::vector<TBsp3Slab> TBsp3::TakeSlabs() {
  std::vector<TBsp3Slab> Slabs(FBspItems.size());
  for (size_t k = 0; k < FBspItems.size(); ++k) {
    const TBsp3Item& Item = *FBspItems[k];
    Slabs[k].iFrom = Item.iFrom;
    Slabs[k].iTo = Item.iTo;
    Slabs[k].Parts = Item.Parts;
    Slabs[k].Key = Item.Key;
    Slabs[k].Moved = Item.Moved;
  }
  std::unique_ptr<TBsp> Node = std::move(FBsp);
  for (int k = static_cast<int>(FBspItems.size()) - 1; k >= 0 && Node; --k) {
    if (Node.get() == FBspItems[k]->Bsp) {
      Slabs[k].Tree = std::move(Node);
      break;
    }
    if (!Node->FIsSplit || Node->FBspFront.get() != FBspItems[k]->Bsp) break;
    Slabs[k].Tree = std::move(Node->FBspFront);
    Node = std::move(Node->FBspBack);
  }
  FBspItems.clear();
  FBsp = std::make_unique<TBsp>();
  return Slabs;
}

void TBsp3::Paint(const TCallbackPaintPart& PaintPart, const TCallbackIsPlaneVisible& IsPlaneVisible) const {
  FBsp->Paint(PaintPart, IsPlaneVisible);
}

void TBsp3::Trans(const T4x4Matrix& Mat) {
  FBsp->Trans(Mat);
  for (const auto& Item : FBspItems) Item->Moved = true;
}

void TBsp3::TransLayers(const T4x4Matrix& Mat, const std::vector<bool>& Layers) {
  for (const auto& Item : FBspItems) {
    bool Moves = Item->iFrom >= 0 && Item->iFrom < static_cast<int>(Layers.size()) && Layers[Item->iFrom];
    if (Moves && Item->Bsp) {
      Item->Bsp->Trans(Mat);
      Item->Moved = true;
    }
  }
}

bool TBsp3::SlabOrder(const TCallbackIsPlaneVisible& IsPlaneVisible, std::vector<int>& Order) const {
  Order.clear();
  // Walks the chain as TBsp::Paint would: a node holds the slabs 0..k-1 behind and slab k in front
  // of its plane, the lowest slab is the last node's own tree.
  std::vector<int> Pending;  // slabs to draw after the part of the chain below is drawn
  const TBsp* Node = FBsp.get();
  int k = static_cast<int>(FBspItems.size()) - 1;
  while (k >= 0) {
    if (Node == FBspItems[k]->Bsp) {
      if (k != 0) break;
      Order.push_back(0);
      --k;
      break;
    }
    if (!Node->IsSplit() || Node->Front() != FBspItems[k]->Bsp) break;
    if (IsPlaneVisible(Node->Plane())) {
      Pending.push_back(k);  // the slabs below first, this one over them
    } else {
      Order.push_back(k);  // this one first, the slabs below over it
    }
    Node = Node->Back();
    --k;
  }
  if (k >= 0 || Order.size() + Pending.size() != FBspItems.size()) {
    Order.clear();
    return false;
  }
  Order.insert(Order.end(), Pending.rbegin(), Pending.rend());
  return true;
}

namespace {

// The search behind TSplitOrder. Try* return values follow the log's needs: TrySplit answers
// whether it failed to find a complete order; TryPlane answers 0 (ordered), 1 (split but some
// side is unordered), 2 (a part straddles) or 3 (the plane leaves one side empty).
class TSplitSearch {
 public:
  bool TrySplit(const std::vector<TPart*>& Parts, std::vector<TIPlane> Planes, const std::string& Prefix) {
    if (Parts.size() <= 1) return false;
    for (int i = static_cast<int>(Planes.size()) - 1; i >= 0; --i) {
      int Result = TryPlane(Parts, Planes, Prefix, i);
      if (Result == 0) return false;
      if (Result == 3) Planes.erase(Planes.begin() + i);
    }
    return true;
  }

 private:
  int TryPlane(const std::vector<TPart*>& Parts, const std::vector<TIPlane>& Planes, const std::string& Prefix,
               int Index) {
    const TIPlane& P = Planes[Index];
    TSideScan Scan = ScanSides(P.Plane, Parts);
    if (Scan.Straddle) return 2;
    if (Scan.Back.empty() || Scan.Front.empty()) return 3;
    std::string Step = Prefix + std::to_string(P.AxisNo) + std::to_string(P.LayerTo);
    if (Scan.Back.size() == 1 && Scan.Front.size() == 1) {
      TUtils::Log(Step + "*");
      return 0;
    }
    std::vector<TIPlane> Rest = Planes;
    Rest.erase(Rest.begin() + Index);
    bool BackFailed = TrySplit(Scan.Back, Rest, Step + "-");
    bool FrontFailed = TrySplit(Scan.Front, Rest, Step + "+");
    return (BackFailed || FrontFailed) ? 1 : 0;
  }
};

}  // namespace

void TSplitOrder::CalcSplitOrder(TPuzzle& Puzzle) {
  std::vector<TIPlane> Planes;
  for (int a = 0; a < static_cast<int>(Puzzle.FAxes.size()); ++a) {
    const TAxis& Axis = *Puzzle.FAxes[a];
    for (int j = 0; j + 1 < static_cast<int>(Axis.Layers.size()); ++j) Planes.push_back({a, j, Axis.GetLayerPlaneTo(j)});
  }
  std::vector<TPart*> Parts;
  for (const auto& Part : Puzzle.FParts) Parts.push_back(Part.get());
  TSplitSearch().TrySplit(Parts, Planes, "");
}
