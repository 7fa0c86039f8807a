// The painter engine's partition search as it was first written: every part's corners tested
// against every candidate plane it is tried on. The engine's builder takes shorter ways to the
// same tree; the tests hold it to this one, node for node.
#pragma once

#include <memory>
#include <vector>

#include "geometry/uPlane.h"

class TPart;

struct TReferenceNode {
  bool IsSplit = false;
  TPlane Plane;
  TPart* Part = nullptr;
  bool IsError = false;
  std::unique_ptr<TReferenceNode> Back, Front;
};

std::unique_ptr<TReferenceNode> ReferenceSplit(const std::vector<TPlane>& Planes, const std::vector<TPart*>& Parts,
                                               bool ForceSplit);
