#include "render/uBspBuilder.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>

#include "geometry/uErrors.h"
#include "model/uPart.h"
#include "render/uBsp.h"

namespace {

// How far an extent may lie from the corners' own side test and still be trusted. The corner
// test and the extent differ by a few roundings of 80-bit (and one of 64-bit) numbers of the
// size of the coordinates; this margin is a million times that.
constexpr double kMarginPerUnit = 1e-9;

bool SameBits(const TVector& A, const TVector& B) {
  return A.x() == B.x() && A.y() == B.y() && A.z() == B.z();
}

bool IsFinite(const TVector& V) { return std::isfinite(V.x()) && std::isfinite(V.y()) && std::isfinite(V.z()); }

TReal CoordinateSum(const TVector& V) { return std::fabs(V.x()) + std::fabs(V.y()) + std::fabs(V.z()); }

}  // namespace

TBspBuilder::TBspBuilder(const std::vector<TPart*>& Parts) : FParts(Parts) {
  TReal Scale = 0;
  for (const TPart* Part : FParts)
    for (const TVector& V : Part->Vertices()) {
      const TReal Sum = CoordinateSum(V);
      if (std::isfinite(Sum)) Scale = std::max(Scale, Sum);
    }
  FScale = static_cast<double>(Scale);
}

int TBspBuilder::FindGroup(const TVector& Normal) const {
  for (size_t g = 0; g < FGroups.size(); ++g)
    if (SameBits(FGroups[g].Normal, Normal)) return static_cast<int>(g);
  return -1;
}

TBspBuilder::TExtent TBspBuilder::Measure(const TPart& Part, const TVector& Normal) {
  TExtent E{HUGE_VAL, -HUGE_VAL, TExtent::Known};
  const double nx = static_cast<double>(Normal.x()), ny = static_cast<double>(Normal.y()),
               nz = static_cast<double>(Normal.z());
  for (const TVector& V : Part.Vertices()) {
    const double Dot = static_cast<double>(V.x()) * nx + static_cast<double>(V.y()) * ny + static_cast<double>(V.z()) * nz;
    // A coordinate that is not finite makes the sum non-finite too (0 times infinity included).
    if (!std::isfinite(Dot)) return {0, 0, TExtent::Exact};
    E.Lo = std::min(E.Lo, Dot);
    E.Hi = std::max(E.Hi, Dot);
  }
  return E;
}

// The extents in doubles: their rounding is far inside the margin, and it is what makes them
// cheap next to the corner tests they replace.
int TBspBuilder::AddGroup(const TVector& Normal, bool Measured) {
  TGroup Group;
  Group.Normal = Normal;
  Group.Extents.resize(FParts.size());
  if (Measured)
    for (size_t p = 0; p < FParts.size(); ++p) Group.Extents[p] = Measure(*FParts[p], Normal);
  FGroups.push_back(std::move(Group));
  return static_cast<int>(FGroups.size()) - 1;
}

int TBspBuilder::AddPlane(const TPlane& Plane) {
  TCandidate C;
  C.Plane = Plane;
  const TVector& N = Plane.NormVect;
  const TReal D = Plane.NormDistance * N.ScalarMult(N);
  // The planes a build starts with share a few normals, and every part is measured along each at
  // once; face planes tried as a fallback seldom share theirs bit for bit, and only the parts
  // asked about are measured along them.
  if (IsFinite(N) && std::isfinite(D)) {
    C.Group = FindGroup(N);
    if (C.Group < 0) C.Group = AddGroup(N, false);
    const TReal NormSum = CoordinateSum(N);
    const TReal Margin = kMarginPerUnit * (1 + FScale + std::fabs(Plane.NormDistance)) * (1 + NormSum * NormSum);
    const TReal Tol = TPart::kTolerance;
    C.OutsideSure = static_cast<double>(D + Tol + Margin);
    C.OutsideNever = static_cast<double>(D + Tol - Margin);
    C.InsideSure = static_cast<double>(D - Tol - Margin);
    C.InsideNever = static_cast<double>(D - Tol + Margin);
    if (!std::isfinite(C.OutsideSure) || !std::isfinite(C.InsideSure)) C.Group = -1;
  } else {
    C.Group = -1;
  }
  FPlanes.push_back(C);
  return static_cast<int>(FPlanes.size()) - 1;
}

// A corner beyond the tolerance on the outside makes the part reach outside, one beyond it on the
// inside makes it reach inside; the extent answers both unless its end lies in the doubtful band.
THalfOfPlane TBspBuilder::Side(int PartNo, int PlaneNo) {
  const TCandidate& C = FPlanes[PlaneNo];
  if (C.Group >= 0) {
    TExtent& E = FGroups[C.Group].Extents[PartNo];
    if (E.State == TExtent::Unknown) E = Measure(*FParts[PartNo], FGroups[C.Group].Normal);
    if (E.State == TExtent::Known) {
      const int Outside = E.Hi > C.OutsideSure ? 1 : E.Hi < C.OutsideNever ? 0 : -1;
      const int Inside = E.Lo < C.InsideSure ? 1 : E.Lo > C.InsideNever ? 0 : -1;
      if (Outside >= 0 && Inside >= 0) {
        if (Outside && Inside) return hopIntersect;
        if (Outside) return hopOutside;
        return Inside ? hopInside : hopInPlane;
      }
    }
  }
  ++FCornerTests;
  return FParts[PartNo]->HalfPlane(C.Plane);
}

// Counts the shown parts on each side. A part lying in or across the plane stops the count: such
// a plane cannot separate this set, and the counts so far decide whether it is dropped.
TBspBuilder::TScan TBspBuilder::Scan(int PlaneNo, const std::vector<int>& Parts) {
  TScan S;
  for (const int p : Parts) {
    if (!FParts[p]->Visible()) continue;
    const THalfOfPlane Half = Side(p, PlaneNo);
    if (Half == hopInside) {
      ++S.Back;
    } else if (Half == hopOutside) {
      ++S.Front;
    } else {
      S.Straddle = true;
      break;
    }
  }
  return S;
}

bool TBspBuilder::Build(TBsp& Node, const std::vector<TPlane>& Planes, bool ForceSplit) {
  for (const TPlane& P : Planes)
    if (IsFinite(P.NormVect) && FindGroup(P.NormVect) < 0) AddGroup(P.NormVect, true);
  std::vector<int> PlaneNos;
  PlaneNos.reserve(Planes.size());
  for (const TPlane& P : Planes) PlaneNos.push_back(AddPlane(P));
  std::vector<int> PartNos(FParts.size());
  std::iota(PartNos.begin(), PartNos.end(), 0);
  return Split(Node, PlaneNos, PartNos, ForceSplit);
}

bool TBspBuilder::Split(TBsp& Node, const std::vector<int>& Planes, const std::vector<int>& Parts, bool ForceSplit) {
  if (Node.FIsSplit || Node.FPart) throw EQuorvexError("TBsp.SplitByPlanes: Bsp not empty");
  if (Parts.size() <= 1) {
    Node.FPart = Parts.empty() ? nullptr : FParts[Parts.front()];
    return true;
  }

  std::vector<int> Private = Planes;
  bool Examined = false;
  TPlane LastExamined;
  for (int i = static_cast<int>(Private.size()) - 1; i >= 0; --i) {
    Examined = true;
    LastExamined = FPlanes[Private[i]].Plane;
    const TScan S = Scan(Private[i], Parts);
    if (S.Back == 0 || S.Front == 0) {
      Private.erase(Private.begin() + i);
      continue;
    }
    if (S.Straddle) continue;
    std::vector<int> Back, Front;
    Back.reserve(S.Back);
    Front.reserve(S.Front);
    for (const int p : Parts) {
      if (!FParts[p]->Visible()) continue;
      (Side(p, Private[i]) == hopInside ? Back : Front).push_back(p);
    }
    // Both children see the list as pruned so far; the planes already found useless here are
    // useless for their subsets too.
    auto FrontTree = std::make_unique<TBsp>();
    auto BackTree = std::make_unique<TBsp>();
    if (!Split(*FrontTree, Private, Front, true) || !Split(*BackTree, Private, Back, true)) return false;
    Node.SetBsps(FPlanes[Private[i]].Plane, std::move(BackTree), std::move(FrontTree));
    return true;
  }

  bool Result = false;
  if (ForceSplit) {
    AddFacePlanes(Private, Parts);
    Result = Split(Node, Private, Parts, false);
  }
  if (Node.FIsSplit) return Result;

  // Nothing separates the parts: split the first one off. Flat parts (one face each) can be
  // ordered that way without harm; otherwise the order is a guess and the part is outlined.
  if (!Examined) {
    // With no candidate at all, the split-off part's own face decides: seen from its front,
    // whatever lies behind it is painted first.
    const TPart* First = FParts[Parts.front()];
    if (First->GetFaceCount() > 0) LastExamined = First->GetFace(0)->GetPlane();
  }
  const bool AllFlat =
      std::none_of(Parts.begin(), Parts.end(), [&](int p) { return FParts[p]->GetFaceCount() > 1; });
  if (AllFlat && SplitOffFirst(Node, Private, Parts, LastExamined, false)) return true;
  return SplitOffFirst(Node, Private, Parts, LastExamined, true);
}

bool TBspBuilder::SplitOffFirst(TBsp& Node, const std::vector<int>& Planes, const std::vector<int>& Parts,
                                const TPlane& Plane, bool MarkError) {
  auto Front = std::make_unique<TBsp>();
  auto Back = std::make_unique<TBsp>();
  const std::vector<int> Rest(Parts.begin() + 1, Parts.end());
  if (!Split(*Front, Planes, {Parts.front()}, true) || !Split(*Back, Planes, Rest, true)) return false;
  Front->IsError = MarkError;
  Node.SetBsps(Plane, std::move(Back), std::move(Front));
  return true;
}

// The fallback candidates: every face plane of the parts not yet among the planes either way round.
// Planes are near (or opposite) only with distances within 4e-7 of each other (or of the
// negative), so the candidates are looked up in a list sorted by distance; the test itself is
// the planes' own.
void TBspBuilder::AddFacePlanes(std::vector<int>& Planes, const std::vector<int>& Parts) {
  constexpr TReal kReach = 5e-7L;  // wider than the planes' 4e-7, so rounding cannot hide one
  std::multimap<TReal, int> ByDistance;
  for (const int k : Planes) {
    const TReal D = FPlanes[k].Plane.NormDistance;
    if (!std::isnan(D)) ByDistance.emplace(D, k);
  }
  const auto Known = [&](const TPlane& FacePlane) {
    const TReal D = FacePlane.NormDistance;
    for (const TReal Centre : {D, -D}) {
      for (auto It = ByDistance.lower_bound(Centre - kReach); It != ByDistance.end() && It->first <= Centre + kReach;
           ++It) {
        const TPlane& P = FPlanes[It->second].Plane;
        if (P.IsNear(FacePlane) || P.IsOpposite(FacePlane)) return true;
      }
    }
    return false;
  };
  for (const int p : Parts)
    for (const auto& Face : FParts[p]->Faces()) {
      const TPlane FacePlane = Face->GetPlane();
      if (Known(FacePlane)) continue;
      const int k = AddPlane(FacePlane);
      Planes.push_back(k);
      if (!std::isnan(FacePlane.NormDistance)) ByDistance.emplace(FacePlane.NormDistance, k);
    }
}
