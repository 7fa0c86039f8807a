// TBspBuilder grows one TBsp tree over a list of parts. It takes the same decisions, in the same
// order, as a search that tests every part's corners against every candidate plane, so the tree is
// the same node for node; what changes is how a part's side of a plane is found. Planes sharing a
// normal (the cutting planes of one axis) share each part's extent along it, taken once, so most
// sides come from two comparisons; only a part that reaches within a hair of the tolerance band
// around a plane has its corners tested. The builder holds the parts and planes of one build and
// must not outlive them.
#pragma once

#include <memory>
#include <vector>

#include "geometry/uPlane.h"

class TBsp;
class TPart;

class TBspBuilder {
 public:
  explicit TBspBuilder(const std::vector<TPart*>& Parts);
  // Fills the empty Node with the tree over all the builder's parts, the planes tried from the last.
  bool Build(TBsp& Node, const std::vector<TPlane>& Planes, bool ForceSplit);
  // Part's side of the candidate plane PlaneNo; the same answer as TPart::HalfPlane.
  THalfOfPlane Side(int PartNo, int PlaneNo);
  int AddPlane(const TPlane& Plane);
  // How many sides needed the corners themselves (for tests).
  int CornerTests() const { return FCornerTests; }

 private:
  // Where the plane's side is decided by a part's extent along the normal (numbers are doubles:
  // an extent beyond Sure is surely over the tolerance, one short of Never surely not).
  struct TCandidate {
    TPlane Plane;
    int Group = 0;
    double OutsideSure = 0, OutsideNever = 0, InsideSure = 0, InsideNever = 0;
  };
  struct TExtent {
    enum TState : unsigned char { Unknown, Known, Exact };  // Exact: a corner not finite, ask them
    double Lo = 0, Hi = 0;
    TState State = Unknown;
  };
  // The candidates sharing one normal, and every part's extent along it.
  struct TGroup {
    TVector Normal;
    std::vector<TExtent> Extents;
  };
  struct TScan {
    int Back = 0, Front = 0;
    bool Straddle = false;
  };

  int FindGroup(const TVector& Normal) const;
  // Measured: every part's extent taken at once; otherwise each when first asked for.
  int AddGroup(const TVector& Normal, bool Measured);
  static TExtent Measure(const TPart& Part, const TVector& Normal);
  TScan Scan(int PlaneNo, const std::vector<int>& Parts);
  bool Split(TBsp& Node, const std::vector<int>& Planes, const std::vector<int>& Parts, bool ForceSplit);
  bool SplitOffFirst(TBsp& Node, const std::vector<int>& Planes, const std::vector<int>& Parts, const TPlane& Plane,
                     bool MarkError);
  void AddFacePlanes(std::vector<int>& Planes, const std::vector<int>& Parts);

  std::vector<TPart*> FParts;
  std::vector<TCandidate> FPlanes;
  std::vector<TGroup> FGroups;
  double FScale = 0;  // the largest sum of a corner's absolute coordinates over the parts
  int FCornerTests = 0;
};
