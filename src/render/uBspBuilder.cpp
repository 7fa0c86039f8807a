#include "render/uBspBuilder.h"

#include <algorithm>
#include <cmath>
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

TBspBuilder::TBspBuilder(const std::vector<TPart*>& Parts) : FParts(Parts) {}

int TBspBuilder::FindGroup(const TVector& Normal) const {
  for (size_t g = 0; g < FGroups.size(); ++g)
    if (SameBits(FGroups[g].Normal, Normal)) return static_cast<int>(g);
  return -1;
}

// One pass over the corners for all the new normals at once, in doubles: their rounding is far
// inside the margin, and it is what makes the pass cheap next to the corner tests it replaces.
void TBspBuilder::AddGroups(const std::vector<TVector>& Normals) {
  const size_t First = FGroups.size();
  const size_t Count = Normals.size();
  if (Count == 0) return;
  std::vector<double> N(3 * Count);
  for (size_t g = 0; g < Count; ++g) {
    TGroup Group;
    Group.Normal = Normals[g];
    Group.Extents.resize(FParts.size());
    FGroups.push_back(std::move(Group));
    for (int c = 0; c < 3; ++c) N[3 * g + c] = static_cast<double>(Normals[g].FData[c]);
  }
  std::vector<double> Lo(Count), Hi(Count);
  std::vector<bool> Exact(Count);
  double Scale = 0;
  for (size_t p = 0; p < FParts.size(); ++p) {
    std::fill(Lo.begin(), Lo.end(), HUGE_VAL);
    std::fill(Hi.begin(), Hi.end(), -HUGE_VAL);
    std::fill(Exact.begin(), Exact.end(), false);
    for (const TVector& V : FParts[p]->Vertices()) {
      const double x = static_cast<double>(V.x()), y = static_cast<double>(V.y()), z = static_cast<double>(V.z());
      // A coordinate that is not finite makes every product sum non-finite (0 times infinity
      // included), so the check on the sum covers the corner.
      for (size_t g = 0; g < Count; ++g) {
        const double Dot = x * N[3 * g] + y * N[3 * g + 1] + z * N[3 * g + 2];
        if (!std::isfinite(Dot)) {
          Exact[g] = true;
          continue;
        }
        Lo[g] = std::min(Lo[g], Dot);
        Hi[g] = std::max(Hi[g], Dot);
      }
      const double Sum = std::fabs(x) + std::fabs(y) + std::fabs(z);
      if (std::isfinite(Sum)) Scale = std::max(Scale, Sum);
    }
    for (size_t g = 0; g < Count; ++g) FGroups[First + g].Extents[p] = {Lo[g], Hi[g], Exact[g]};
  }
  if (!FScaleKnown) FScale = Scale;
  FScaleKnown = true;
}

int TBspBuilder::AddPlane(const TPlane& Plane) {
  TCandidate C;
  C.Plane = Plane;
  C.Group = -1;
  const TVector& N = Plane.NormVect;
  const TReal D = Plane.NormDistance * N.ScalarMult(N);
  if (IsFinite(N) && std::isfinite(D)) {
    C.Group = FindGroup(N);
    if (C.Group < 0) {
      AddGroups({N});
      C.Group = static_cast<int>(FGroups.size()) - 1;
    }
    const TReal NormSum = CoordinateSum(N);
    const TReal Margin = kMarginPerUnit * (1 + FScale + std::fabs(Plane.NormDistance)) * (1 + NormSum * NormSum);
    const TReal Tol = TPart::kTolerance;
    C.OutsideSure = static_cast<double>(D + Tol + Margin);
    C.OutsideNever = static_cast<double>(D + Tol - Margin);
    C.InsideSure = static_cast<double>(D - Tol - Margin);
    C.InsideNever = static_cast<double>(D - Tol + Margin);
    if (!std::isfinite(C.OutsideSure) || !std::isfinite(C.InsideSure)) C.Group = -1;
  }
  FPlanes.push_back(C);
  return static_cast<int>(FPlanes.size()) - 1;
}

// A corner beyond the tolerance on the outside makes the part reach outside, one beyond it on the
// inside makes it reach inside; the extent answers both unless its end lies in the doubtful band.
THalfOfPlane TBspBuilder::Side(int PartNo, int PlaneNo) {
  const TCandidate& C = FPlanes[PlaneNo];
  if (C.Group >= 0) {
    const TExtent& E = FGroups[C.Group].Extents[PartNo];
    if (!E.Exact) {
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
  std::vector<TVector> Normals;
  for (const TPlane& P : Planes)
    if (IsFinite(P.NormVect) && FindGroup(P.NormVect) < 0 &&
        std::none_of(Normals.begin(), Normals.end(), [&](const TVector& N) { return SameBits(N, P.NormVect); }))
      Normals.push_back(P.NormVect);
  AddGroups(Normals);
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
void TBspBuilder::AddFacePlanes(std::vector<int>& Planes, const std::vector<int>& Parts) {
  for (const int p : Parts)
    for (const auto& Face : FParts[p]->Faces()) {
      const TPlane FacePlane = Face->GetPlane();
      const bool Known = std::any_of(Planes.begin(), Planes.end(), [&](int k) {
        return FPlanes[k].Plane.IsNear(FacePlane) || FPlanes[k].Plane.IsOpposite(FacePlane);
      });
      if (!Known) Planes.push_back(AddPlane(FacePlane));
    }
}
