// Parts the part tests build on (prisms over polygons, flat parts) and the checks they share:
// closed and consistently oriented surfaces, enclosed volume.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "model/uPart.h"

namespace part_shapes {

using TPolygon = std::vector<std::array<TReal, 2>>;

// A right prism over a counter-clockwise polygon of the xy plane, from z = Z0 up to Z1. Faces in
// order: bottom, top, then one side per polygon edge (the side of edge i follows corner i).
inline std::unique_ptr<TPart> MakePrism(const TPolygon& Polygon, TReal Z0, TReal Z1) {
  auto Part = std::make_unique<TPart>();
  const auto n = static_cast<int32_t>(Polygon.size());
  for (const TReal z : {Z0, Z1})
    for (const auto& P : Polygon) Part->Vertices().push_back({P[0], P[1], z});
  std::vector<int32_t> Bottom, Top;
  for (int32_t i = 0; i < n; ++i) {
    Bottom.push_back(n - 1 - i);
    Top.push_back(n + i);
  }
  Part->AddFace(Bottom);
  Part->AddFace(Top);
  for (int32_t i = 0; i < n; ++i) Part->AddFace({i, (i + 1) % n, n + (i + 1) % n, n + i});
  return Part;
}

// The cube [Lo, Hi]^3; faces: z = Lo, z = Hi, y = Lo, x = Hi, y = Hi, x = Lo.
inline std::unique_ptr<TPart> MakeCube(TReal Lo, TReal Hi) {
  return MakePrism({{Lo, Lo}, {Hi, Lo}, {Hi, Hi}, {Lo, Hi}}, Lo, Hi);
}

// A part of one face over a counter-clockwise polygon in the plane z = 0.
inline std::unique_ptr<TPart> MakeFlat(const TPolygon& Polygon) {
  auto Part = std::make_unique<TPart>();
  std::vector<int32_t> Ring;
  for (const auto& P : Polygon) Ring.push_back(Part->AddVertex({P[0], P[1], 0}));
  Part->AddFace(Ring);
  return Part;
}

// Every edge is run exactly once each way: the surface is closed and all faces agree on which
// side is outside.
inline ::testing::AssertionResult IsClosedAndOriented(const TPart& Part) {
  std::map<std::pair<int32_t, int32_t>, int> Edges;
  for (const auto& Face : Part.Faces())
    for (int i = 0; i < Face->GetVertexCount(); ++i) ++Edges[{Face->GetVertexIndex(i), Face->GetVertexIndex(i + 1)}];
  for (const auto& [Edge, Count] : Edges) {
    const auto Back = Edges.find({Edge.second, Edge.first});
    if (Count != 1 || Back == Edges.end() || Back->second != 1)
      return ::testing::AssertionFailure() << "edge " << Edge.first << " -> " << Edge.second << " runs " << Count
                                           << " times forwards and "
                                           << (Back == Edges.end() ? 0 : Back->second) << " backwards";
  }
  return ::testing::AssertionSuccess();
}

// Twice the area of a face, along its normal.
inline TVector AreaVector(const TFace& Face) {
  TVector Sum;
  for (int i = 0; i < Face.GetVertexCount(); ++i) Sum = Sum + Face.GetVertex(i) * Face.GetVertex(i + 1);
  return Sum;
}

// Enclosed volume of a closed, outward-oriented part.
inline TReal Volume(const TPart& Part) {
  TReal Sum = 0;
  for (const auto& Face : Part.Faces())
    if (Face->GetVertexCount() > 0) Sum += AreaVector(*Face).ScalarMult(Face->GetVertex(0));
  return Sum / 6;
}

}  // namespace part_shapes
