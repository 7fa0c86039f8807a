/*
 * Builds a binary tree that separates parts by planes, with at most one part in each leaf.
 * Candidate planes are tried from the last to the first, and the first with parts on both sides
 * and none across it splits the node. If none does, the parts' own face planes join the candidates
 * for one more try, and after that the first part is simply split off.
 */
#include "BspReference.h"

#include <algorithm>

#include "model/uFace.h"
#include "model/uPart.h"

namespace {

// Once Straddle is set the scan has stopped, so Back and Front hold only the parts seen before it.
struct TSideScan {
  std::vector<TPart*> Back, Front;
  bool Straddle = false;
};

TSideScan ScanSides(const TPlane& Plane, const std::vector<TPart*>& Parts) {
  TSideScan Scan;
  for (TPart* Part : Parts) {
    if (!Part->Visible()) continue;
    const THalfOfPlane Side = Part->HalfPlane(Plane);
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

void AddFacePlanes(std::vector<TPlane>& Planes, const std::vector<TPart*>& Parts) {
  for (TPart* Part : Parts)
    for (const auto& Face : Part->Faces()) {
      const TPlane FacePlane = Face->GetPlane();
      // An opposite plane makes the same cut with the sides swapped, so it adds no new candidate.
      const bool Known = std::any_of(Planes.begin(), Planes.end(),
                                     [&](const TPlane& P) { return P.IsNear(FacePlane) || P.IsOpposite(FacePlane); });
      if (!Known) Planes.push_back(FacePlane);
    }
}

void SetSplit(TReferenceNode& Node, const TPlane& Plane, std::unique_ptr<TReferenceNode> Back,
              std::unique_ptr<TReferenceNode> Front) {
  Node.IsSplit = true;
  Node.Plane = Plane;
  Node.Back = std::move(Back);
  Node.Front = std::move(Front);
}

void Split(TReferenceNode& Node, const std::vector<TPlane>& Planes, const std::vector<TPart*>& Parts, bool ForceSplit);

void SplitOffFirst(TReferenceNode& Node, const std::vector<TPlane>& Planes, const std::vector<TPart*>& Parts,
                   const TPlane& Plane, bool MarkError) {
  auto Front = std::make_unique<TReferenceNode>();
  auto Back = std::make_unique<TReferenceNode>();
  Split(*Front, Planes, {Parts.front()}, true);
  // The rest is one part shorter each time, which ends the recursion.
  Split(*Back, Planes, std::vector<TPart*>(Parts.begin() + 1, Parts.end()), true);
  Front->IsError = MarkError;
  SetSplit(Node, Plane, std::move(Back), std::move(Front));
}

void Split(TReferenceNode& Node, const std::vector<TPlane>& Planes, const std::vector<TPart*>& Parts, bool ForceSplit) {
  if (Parts.size() <= 1) {
    Node.Part = Parts.empty() ? nullptr : Parts.front();
    return;
  }
  std::vector<TPlane> Private = Planes;
  bool Examined = false;
  TPlane LastExamined;
  // Going down from the end keeps the indexes still to visit valid when a plane is erased.
  for (int i = static_cast<int>(Private.size()) - 1; i >= 0; --i) {
    Examined = true;
    LastExamined = Private[i];
    TSideScan Scan = ScanSides(Private[i], Parts);
    if (Scan.Back.empty() || Scan.Front.empty()) {
      Private.erase(Private.begin() + i);
      continue;
    }
    // A straddled plane stays in the list, since it may divide a smaller group further down.
    if (Scan.Straddle) continue;
    auto Front = std::make_unique<TReferenceNode>();
    auto Back = std::make_unique<TReferenceNode>();
    Split(*Front, Private, Scan.Front, true);
    Split(*Back, Private, Scan.Back, true);
    SetSplit(Node, Private[i], std::move(Back), std::move(Front));
    return;
  }
  if (ForceSplit) {
    AddFacePlanes(Private, Parts);
    // Passing false allows the face planes only one retry; with true this call could repeat
    // without end.
    Split(Node, Private, Parts, false);
  }
  // A forced retry has split the node by now, at worst through SplitOffFirst, so the code below
  // runs only when ForceSplit is false.
  if (Node.IsSplit) return;
  if (!Examined && Parts.front()->GetFaceCount() > 0) LastExamined = Parts.front()->GetFace(0)->GetPlane();
  // Splitting off counts as an error only if some part has more than one face.
  const bool AllFlat =
      std::none_of(Parts.begin(), Parts.end(), [](const TPart* Part) { return Part->GetFaceCount() > 1; });
  SplitOffFirst(Node, Private, Parts, LastExamined, !AllFlat);
}

}  // namespace

std::unique_ptr<TReferenceNode> ReferenceSplit(const std::vector<TPlane>& Planes, const std::vector<TPart*>& Parts,
                                               bool ForceSplit) {
  auto Root = std::make_unique<TReferenceNode>();
  Split(*Root, Planes, Parts, ForceSplit);
  return Root;
}
