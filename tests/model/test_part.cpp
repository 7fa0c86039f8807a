// TPart: its vertex and face lists, moving it, the half-space test and point containment.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "geometry/uErrors.h"
#include "geometry/uMatrix.h"
#include "model/uPart.h"
#include "test_part_shapes.h"

namespace {

using namespace part_shapes;

// Tests TPart from its construction up to the geometric queries on it. Vertices go in first and
// faces refer to them by index, so moving the vertices moves the faces as well. The later tests
// classify whole parts against a plane and ask whether single points are contained, with case
// tables that bracket the tolerances from both sides. Cubes, prisms and flat parts come from the
// shared shape helpers, while MakePart builds other shapes from points and rings.
TEST(Part, AddVertexReusesANearVertex) {
  TPart Part;
  EXPECT_EQ(Part.AddVertex({0, 0, 0}), 0);
  EXPECT_EQ(Part.AddVertex({1, 0, 0}), 1);
  EXPECT_EQ(Part.AddVertex({1.00005L, 0.00004L, 0}), 1);
  EXPECT_EQ(Part.AddVertex({1.00005L, 0.00006L, 0}), 2);
  EXPECT_EQ(Part.Vertices().size(), 3u);
}

TEST(Part, AddFaceBuildsAVisibleRingSkippingRepeats) {
  TPart Part;
  for (const TVector& P : {TVector(0, 0, 0), TVector(1, 0, 0), TVector(1, 1, 0), TVector(0, 1, 0)}) Part.AddVertex(P);
  // Index 1 comes twice in a row and is taken once, which leaves a ring of four corners.
  TFace* Face = Part.AddFace({0, 1, 1, 2, 3});
  ASSERT_EQ(Part.GetFaceCount(), 1);
  EXPECT_EQ(Part.GetFace(0), Face);
  ASSERT_EQ(Face->GetVertexCount(), 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Face->GetVertexIndex(i), i);
  EXPECT_TRUE(Face->AllEdgesVisible());
  EXPECT_EQ(Face->PartVertices(), &Part.Vertices());
}

TEST(Part, AddFaceRejectsAnIndexOutsideTheVertexList) {
  // 4 is the first index past the four vertices. Each bad index follows two good ones, so the
  // checks after the catch also show that no half-built face stays in the part.
  for (const int32_t Bad : {4, -1, 1000}) {
    auto Part = MakeFlat({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    try {
      Part->AddFace({0, 1, Bad});
      // Reached only if AddFace did not throw; without it, an accepted index would go unreported
      // here.
      ADD_FAILURE() << "index " << Bad << " accepted";
    } catch (const EQuorvexError& E) {
      EXPECT_STREQ(E.what(), "TPart.AddFace: invalid index");
    }
    EXPECT_EQ(Part->GetFaceCount(), 1) << "index " << Bad;
    EXPECT_EQ(Part->Vertices().size(), 4u) << "index " << Bad;
  }
}

TEST(Part, AssignCopiesGeometryColoursAndVisibility) {
  auto Source = MakeCube(-1, 1);
  Source->GetFace(0)->Color = 0xFF0000;
  Source->GetFace(0)->TextureId = 2;
  Source->GetFace(0)->IsStickerVisible = false;
  Source->GetFace(0)->SetSpike(1);
  Source->GetFace(2)->SetEdgeVisibility(1, false);
  Source->SetVisible(false);

  TPart Copy;
  // Gives the copy a vertex of its own, which Assign must replace and not merely add to.
  Copy.AddVertex({7, 7, 7});
  Copy.Assign(*Source);
  ASSERT_EQ(Copy.Vertices(), Source->Vertices());
  ASSERT_EQ(Copy.GetFaceCount(), 6);
  EXPECT_FALSE(Copy.Visible());
  for (int f = 0; f < 6; ++f) {
    const TFace& A = *Source->GetFace(f);
    const TFace& B = *Copy.GetFace(f);
    // The copied faces must read the copy's own vertex list; if they still pointed at the source,
    // moving the copy would leave its faces behind.
    EXPECT_EQ(B.PartVertices(), &Copy.Vertices());
    EXPECT_EQ(B.Color, A.Color);
    ASSERT_EQ(B.GetVertexCount(), A.GetVertexCount());
    for (int i = 0; i < A.GetVertexCount(); ++i) {
      EXPECT_EQ(B.GetVertexIndex(i), A.GetVertexIndex(i));
      EXPECT_EQ(B.IsEdgeVisible(i), A.IsEdgeVisible(i));
    }
  }
  // Texture, sticker visibility and spikes stay behind.
  EXPECT_EQ(Copy.GetFace(0)->TextureId, -1);
  EXPECT_TRUE(Copy.GetFace(0)->IsStickerVisible);
  EXPECT_TRUE(Copy.GetFace(0)->Spikes().empty());
  // The copy moves on its own.
  Copy.Trans(TMatrix::GetMoveMatrix({5, 0, 0}));
  EXPECT_EQ(Source->Vertices()[0], TVector(-1, -1, -1));
}

TEST(Part, ClearEmptiesAndShowsThePart) {
  auto Part = MakeCube(0, 1);
  // Hidden beforehand, so that the last check sees Clear make the part visible again.
  Part->SetVisible(false);
  Part->Clear();
  EXPECT_TRUE(Part->Vertices().empty());
  EXPECT_EQ(Part->GetFaceCount(), 0);
  EXPECT_TRUE(Part->Visible());
}

TEST(Part, TransMovesVerticesAndTheFacesFollow) {
  auto Part = MakeCube(-1, 1);
  // The rotation applies first and the move second. The other way round, the quarter turn would
  // carry the centre on to (0, 10, 0). The side x = 1 turns into y = 1, and the move along x
  // leaves its distance from the origin at 1.
  Part->Trans(TMatrix::Mult(TMatrix::GetRotateMatrix({0, 0, 1}, kPi / 2), TMatrix::GetMoveMatrix({10, 0, 0})));
  // The side x = 1 (face 3) now looks toward +y, around the centre (10, 0, 0).
  const TPlane Plane = Part->GetFace(3)->GetPlane();
  EXPECT_TRUE(Plane.NormVect.IsNear({0, 1, 0}));
  EXPECT_NEAR(static_cast<double>(Plane.NormDistance), 1.0, 1e-12);
  EXPECT_TRUE(Part->Contains({10, 0.9L, 0}));
  EXPECT_FALSE(Part->Contains({0, 0, 0}));
}

TEST(Part, HalfPlaneOverAllVertices) {
  auto Cube = MakeCube(-1, 1);
  auto Flat = MakeFlat({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
  struct TCase {
    const char* Name;
    const TPart* Part;
    TPlane Plane;
    THalfOfPlane Expected;
  };
  // Vertices within about 2e-4 of the plane count as lying in it and leave the decision to the
  // others. For x = -1, four corners of the cube touch the plane and the other four lie beyond it,
  // so the cube is outside; the flat part has no others, so 1.9e-4 gives hopInPlane and 2.1e-4 a
  // side.
  const TCase Cases[] = {
      {"cube, x = 0", Cube.get(), {{1, 0, 0}, 0}, hopIntersect},
      {"cube, x = 5", Cube.get(), {{1, 0, 0}, 5}, hopInside},
      {"cube, touching x = -1", Cube.get(), {{1, 0, 0}, -1}, hopOutside},
      {"cube, x = 1.00019", Cube.get(), {{1, 0, 0}, 1.00019L}, hopInside},
      {"flat, z = 1.9e-4", Flat.get(), {{0, 0, 1}, 1.9e-4L}, hopInPlane},
      {"flat, z = 2.1e-4", Flat.get(), {{0, 0, 1}, 2.1e-4L}, hopInside},
      {"flat, z = -2.1e-4", Flat.get(), {{0, 0, 1}, -2.1e-4L}, hopOutside},
  };
  for (const TCase& C : Cases) EXPECT_EQ(C.Part->HalfPlane(C.Plane), C.Expected) << C.Name;
}

// A part from its vertices and the vertex rings of its faces.
std::unique_ptr<TPart> MakePart(const std::vector<TVector>& Points, const std::vector<std::vector<int32_t>>& Rings) {
  // AddVertex merges near points, so the points must lie apart for the ring indices to match their
  // positions in Points.
  auto Part = std::make_unique<TPart>();
  for (const TVector& P : Points) Part->AddVertex(P);
  for (const auto& Ring : Rings) Part->AddFace(Ring);
  return Part;
}

// Part is a plain pointer: the unique_ptr in the test owns the part and has to live until
// ExpectContains returns.
struct TContainsCase {
  const char* Name;
  const TPart* Part;
  TVector P;
  bool Contained;
};

void ExpectContains(const std::vector<TContainsCase>& Cases) {
  for (const TContainsCase& C : Cases) EXPECT_EQ(C.Part->Contains(C.P), C.Contained) << C.Name;
}

TEST(PartContains, SolidParts) {
  auto Cube = MakeCube(-0.5L, 0.5L);
  // A tetrahedron: its slanted face excludes points its bounding box lets through.
  auto Tetra = MakePart({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}});
  // An L-shaped prism: the planes of the notch cut through the part and exclude nothing.
  auto L = MakePrism({{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}, 0, 1);
  // The slanted face of the tetrahedron is x + y + z = 1. The point at 0.4 sums to 1.2 and is
  // excluded, although each coordinate lies within the box from 0 to 1; the point at 1/3 sums to 1
  // and is on the face. The upper arm of the L lies beyond the plane y = 1 of the notch, yet it
  // belongs to the part.
  ExpectContains({
      {"cube, inside", Cube.get(), {0.3L, 0.3L, 0.3L}, true},
      {"cube, 1e-4 beyond a face", Cube.get(), {0.5001L, 0, 0}, true},
      {"cube, 3e-4 beyond a face", Cube.get(), {0.5003L, 0, 0}, false},
      {"cube, corner", Cube.get(), {-0.5L, -0.5L, 0.5L}, true},
      {"tetrahedron, inside", Tetra.get(), {0.2L, 0.2L, 0.2L}, true},
      {"tetrahedron, beyond the slanted face", Tetra.get(), {0.4L, 0.4L, 0.4L}, false},
      {"tetrahedron, on the slanted face", Tetra.get(), {1 / 3.0L, 1 / 3.0L, 1 / 3.0L}, true},
      {"L prism, upper arm", L.get(), {0.5L, 1.5L, 0.5L}, true},
      {"L prism, lower arm", L.get(), {1.5L, 0.5L, 0.5L}, true},
      {"L prism, above it", L.get(), {0.5L, 0.5L, 1.5L}, false},
  });
}

TEST(PartContains, FlatParts) {
  auto Square = MakeFlat({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
  auto L = MakeFlat({{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}});
  // A square tilted about the y axis, so that its bounding box is a cube.
  auto Tilted = MakePart({{0, 0, 0}, {1, 0, 1}, {1, 1, 1}, {0, 1, 0}}, {{0, 1, 2, 3}});
  // Perpendicular to the square's edges (1, 0, 1) and (0, 1, 0). A step of 1e-3 along it from the
  // centre stays deep inside the bounding box, so only the distance to the plane can exclude that
  // point.
  const TVector TiltedNormal = TVector(-1, 0, 1).Norm();
  const TVector TiltedCentre(0.5L, 0.5L, 0.5L);
  // The notch point (1.5, 1.5) is in the plane and in the bounding box of the L, so it takes the
  // outline to exclude it. Across the outline, as off the plane, 1e-4 is still accepted; 3e-4 into
  // the notch is not.
  ExpectContains({
      {"square, 1e-4 above", Square.get(), {0.5L, 0.5L, 0.0001L}, true},
      {"square, 1e-3 above", Square.get(), {0.5L, 0.5L, 0.001L}, false},
      {"square, beside it", Square.get(), {1.5L, 0.5L, 0}, false},
      {"square, on its edge", Square.get(), {1, 0.5L, 0}, true},
      {"tilted, 1e-4 off its plane", Tilted.get(), TiltedCentre + TiltedNormal * 1e-4L, true},
      {"tilted, 1e-3 off its plane", Tilted.get(), TiltedCentre + TiltedNormal * 1e-3L, false},
      {"L, upper arm", L.get(), {0.5L, 1.5L, 0}, true},
      {"L, lower arm", L.get(), {1.5L, 0.5L, 0}, true},
      {"L, the notch", L.get(), {1.5L, 1.5L, 0}, false},
      {"L, 1e-4 into the notch", L.get(), {1.0001L, 1.5L, 0}, true},
      {"L, 3e-4 into the notch", L.get(), {1.0003L, 1.5L, 0}, false},
  });
}

TEST(PartContains, EmptyPartsContainNothing) {
  TPart NoFaces;
  // The point asked for is this very vertex, which shows that a part needs faces to contain
  // anything.
  NoFaces.AddVertex({0, 0, 0});
  EXPECT_FALSE(NoFaces.Contains({0, 0, 0}));
  EXPECT_FALSE(TPart().Contains({0, 0, 0}));
}

}  // namespace
