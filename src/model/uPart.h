// TPart: one rigid piece of the puzzle, a closed polyhedron (or a single-layer flat piece). The
// part owns its vertex list and its faces; the faces refer to vertices by position, so vertices
// are only ever appended while faces exist, and the part must not move in memory (it is held
// through a pointer by its owner; copying and moving are disabled, use Assign).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <vector>

#include "geometry/uMatrix.h"
#include "geometry/uPlane.h"
#include "model/uFace.h"

class TPart {
 public:
  // Vertices within this distance of a plane do not count for HalfPlane; points this far
  // outside still count as contained.
  static constexpr TReal kTolerance = 2e-4L;

  TPart() = default;
  TPart(const TPart&) = delete;
  TPart& operator=(const TPart&) = delete;

  // Empties both lists and makes the part visible again.
  void Clear();
  // Vertices in order, and for each face a new face on this part's vertices with the same
  // colour, corners and edge visibilities (texture, sticker visibility and spikes are not
  // carried over); the visibility of the part.
  void Assign(const TPart& Part);
  // Position of the first vertex IsNear V, else of V appended.
  int32_t AddVertex(const TVector& V);
  // A new face on the given vertex positions (a repeat of the previous index is skipped), all
  // edges visible, appended and returned. An index outside the vertex list raises
  // "TPart.AddFace: invalid index" and leaves the part unchanged.
  TFace* AddFace(std::span<const int32_t> Indices);
  TFace* AddFace(std::initializer_list<int32_t> Indices) { return AddFace(std::span(Indices.begin(), Indices.size())); }
  // Moves every vertex by M; the faces follow through their indices.
  void Trans(const T4x4Matrix& M);
  // All vertices against Plane; vertices within 2e-4 of it do not count.
  THalfOfPlane HalfPlane(const TPlane& Plane) const;
  // Point-in-part test with a tolerance of 2e-4; flat parts contain the points on their faces.
  bool Contains(const TVector& P) const;
  // P lies within some face, seen along N.
  bool IsPointOnFace(const TVector& P, const TVector& N) const;
  // P lies within Face seen along N (a counter-clockwise ring around N), within 2e-4.
  static bool IsPointInFace(const TVector& P, const TVector& N, const TFace& Face);

  std::vector<TVector>& Vertices() { return FVertices; }
  const std::vector<TVector>& Vertices() const { return FVertices; }
  std::vector<std::unique_ptr<TFace>>& Faces() { return FFaces; }
  const std::vector<std::unique_ptr<TFace>>& Faces() const { return FFaces; }
  int GetFaceCount() const { return static_cast<int>(FFaces.size()); }
  TFace* GetFace(int i) const { return FFaces[i].get(); }
  // A new empty face on this part's vertices, appended.
  TFace* NewFace();
  // Hidden parts are skipped by rendering, picking and the solved checks.
  bool Visible() const { return FVisible; }
  void SetVisible(bool Visible) { FVisible = Visible; }

 private:
  friend class TPuzzleBase;  // marks the parts a turn moved
  std::vector<TVector> FVertices;
  // The puzzle's move count when TPuzzleBase::TransParts last moved the part, and the
  // coordinates (bit j for coordinate j) that moves since that count may have changed.
  uint64_t FMovedStamp = 0;
  uint8_t FMovedCoordinates = 0;
  std::vector<std::unique_ptr<TFace>> FFaces;
  bool FVisible = true;
};
