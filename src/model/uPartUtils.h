// TPartUtils: the part-level construction operations of a puzzle build: cutting a part by a
// plane into a new closed piece, gluing two parts along a shared uncoloured face, and finding
// the face nearest to a point. Stateless; new parts go to lists the caller owns.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "geometry/uPlane.h"
#include "geometry/uUtils.h"
#include "model/uPart.h"

class TPartUtils {
 public:
  TPartUtils() = delete;

  // Appends to NewParts the piece of Part on the outside of Plane, closed by cap faces in the
  // plane coloured SliceColor; bit (i mod 32) of InvisibleEdges hides the caps' edge i. Part is
  // not changed. Always true.
  static bool CutPart(const TPart& Part, const TPlane& Plane, std::vector<std::unique_ptr<TPart>>& NewParts,
                      TColor SliceColor, int32_t InvisibleEdges);
  // Appends the piece of Part on the inside of Plane, then the one on its outside: the very
  // pieces CutPart makes with Plane turned round (InsideColor, InsideEdges) and with Plane
  // (OutsideColor, OutsideEdges), the faces' sides and crossings worked out once for both.
  static void SplitPart(const TPart& Part, const TPlane& Plane, std::vector<std::unique_ptr<TPart>>& NewParts,
                        TColor InsideColor, int32_t InsideEdges, TColor OutsideColor, int32_t OutsideEdges);
  // Glues two parts that touch along a pair of uncoloured opposite faces into NewPart (empty on
  // entry), merging side faces across the seam where they can be; false, NewPart untouched,
  // when there is no such pair.
  static bool CombineParts(const TPart& Part1, const TPart& Part2, TPart& NewPart);
  // The face whose plane is nearest to V (the first of equals); none without faces or when every
  // plane is farther than 1e10.
  static TFace* GetNearestFace(const TPart& Part, const TVector& V);
  // Edge i of Cap is visible exactly when bit (i mod 32) of Mask is clear; the faces of T that
  // run along the same edge the other way follow it.
  static void ApplyEdgeMask(TPart& T, TFace& Cap, int32_t Mask);
};
