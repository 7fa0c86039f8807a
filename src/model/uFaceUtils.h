// Face-level construction: the cut of a face by a plane, on which every cut of a part rests,
// and the merge of two faces sharing an edge. The working vertices of a cut live only for the
// duration of one CutFace call; the faces it produces are owned by the caller's list.
#pragma once

#include <memory>
#include <vector>

#include "geometry/uPlane.h"
#include "model/uFace.h"

// Where a working vertex of the cut lies: against the plane, or, for the crossings inserted
// into the ring, in which direction the outline passes the plane there.
enum TVertexType { vtInside, vtSide, vtOutside, vtGoInside, vtGoOutside };

// One working vertex of the cut. Links are positions in the cut's working lists, -1 for none.
struct TCutVertex {
  TVector Vector;
  TVertexType typ = vtSide;
  int LinkedPoint = -1;  // a crossing's twin in the crossing list, and back
  int Next = -1;         // successor in the ring, or in the crossing list along the cut line
  bool InvisibleEdge = false;
  bool used = false;
  TReal Distance = 0;  // signed distance to the plane; for twins the position along the cut line
};

class TFaceUtils {
 public:
  TFaceUtils() = delete;

  // Appends to Faces the pieces of Face on the outside of Plane, as new faces over
  // PartVertices (points already there are reused) with Face's colour. Edges along the cut are
  // visible unless CutEdgesInvisible; the others keep Face's visibility. Each piece keeps
  // Face's orientation. True when at least one piece was produced.
  static bool CutFace(const TFace& Face, const TPlane& Plane, bool CutEdgesInvisible,
                      std::vector<TVector>* PartVertices, std::vector<std::unique_ptr<TFace>>& Faces);
  // Both sides at once: to OutsideFaces what CutFace with Plane appends, to InsideFaces what it
  // appends with Plane turned round, the corners' sides and the crossings worked out once.
  static void CutFaceBothSides(const TFace& Face, const TPlane& Plane, bool CutEdgesInvisible,
                               std::vector<TVector>* InsideVertices, std::vector<std::unique_ptr<TFace>>& InsideFaces,
                               std::vector<TVector>* OutsideVertices,
                               std::vector<std::unique_ptr<TFace>>& OutsideFaces);
};

// Joins A and B, of one colour and one normal, along an edge they share (traversed in opposite
// directions) into Out; false, with Out untouched, when they cannot be joined.
bool MergeFaces(const TFace& A, const TFace& B, TFace& Out);
