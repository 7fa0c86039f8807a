// TGlBuffers: the shown parts' fill triangles and edge segments for the OpenGL engine, kept in GL
// buffers between frames. Each frame compares every shown part's corners and colours with what
// the buffers hold and writes only the parts that differ (during a drag, the turning layer), so
// a frame sends the driver one index list per pass instead of every corner again. Which faces
// and edges a frame draws stays the engine's choice: it asks for their ranges and draws them.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "geometry/uVector.h"

class TPuzzle;
class TFace;
class TPart;

class TGlBuffers {
 public:
  TGlBuffers();
  ~TGlBuffers();
  TGlBuffers(const TGlBuffers&) = delete;
  TGlBuffers& operator=(const TGlBuffers&) = delete;

  // Whether the GL offers buffers; without them the engine draws as it did before.
  bool Available();
  // Brings the arrays up to the shown parts as they are now (the context must be current). Offset
  // gives the explode offset of a part, Colour a face's fill colour.
  void Update(const TPuzzle& Puzzle, const std::vector<int>& Shown,
              const std::function<TVector(const TPart&)>& Offset, const std::function<int32_t(const TFace&)>& Colour);
  // First corner of face FaceNo of the ShownNo-th shown part: its fill triangles (a fan, three
  // corners each) and its edge segments (two corners each, edge k from corner k).
  uint32_t FillFirst(size_t ShownNo, size_t FaceNo) const { return FFillFirst[FFaceBase[ShownNo] + FaceNo]; }
  uint32_t EdgeFirst(size_t ShownNo, size_t FaceNo) const { return FEdgeFirst[FFaceBase[ShownNo] + FaceNo]; }
  void DrawFills(const std::vector<uint32_t>& Corners);
  void DrawEdges(const std::vector<uint32_t>& Corners);
  // Parts written again by the last Update (for tests and benchmarks).
  int LastWrittenParts() const { return FLastWritten; }

 private:
  struct TCalls;
  void Rebuild(const TPuzzle& Puzzle, const std::vector<int>& Shown);
  void WritePart(size_t ShownNo, const TPart& Part, const TVector& Offset,
                 const std::function<int32_t(const TFace&)>& Colour);
  void Upload(bool All, const std::vector<size_t>& Parts);

  const TCalls* FCalls = nullptr;
  unsigned FBuffers[4] = {0, 0, 0, 0};  // fill positions, fill normals, fill colours, edge positions
  size_t FBufferFloats[2] = {0, 0};     // sizes the fill and edge buffers were made with
  std::vector<const TPart*> FParts;
  std::vector<size_t> FFaceBase;  // by shown part: its first face's slot, and one past at the end
  std::vector<int> FFaceCorners;  // by face slot: its corner count
  std::vector<uint32_t> FFillFirst, FEdgeFirst;
  std::vector<uint32_t> FPartFill, FPartEdge;  // by shown part: first fill and edge corner, and one past at the end
  std::vector<float> FCorners;  // by shown part, its vertices as drawn (offset added), for the comparison
  std::vector<size_t> FCornerBase;
  std::vector<int32_t> FColours;  // by face slot
  std::vector<float> FFillPos, FFillNormal, FEdgePos;
  std::vector<uint8_t> FFillColour;
  int FLastWritten = 0;
};
