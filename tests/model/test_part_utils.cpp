// TPartUtils: cutting parts into capped pieces, the edge mask of the caps, gluing parts along a
// shared face, and the nearest face to a point.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "model/uPartUtils.h"
#include "test_part_shapes.h"

namespace {

using namespace part_shapes;
using TPartList = std::vector<std::unique_ptr<TPart>>;

constexpr TColor kSlice = 0x808080;

std::vector<const TFace*> FacesWithColor(const TPart& Part, TColor Color) {
  std::vector<const TFace*> Out;
  for (const auto& Face : Part.Faces())
    if (Face->Color == Color) Out.push_back(Face.get());
  return Out;
}

// The face of Part other than Skip that runs from vertex To to vertex From, and the corner the
// edge leaves; nullptr when there is none.
const TFace* OppositeEdge(const TPart& Part, const TFace* Skip, int32_t From, int32_t To, int& Corner) {
  for (const auto& Face : Part.Faces()) {
    if (Face.get() == Skip) continue;
    for (Corner = 0; Corner < Face->GetVertexCount(); ++Corner)
      if (Face->GetVertexIndex(Corner) == To && Face->GetVertexIndex(Corner + 1) == From) return Face.get();
  }
  return nullptr;
}

// The cube [-1, 1]^3 with a colour per side: 1 to 6 in face order.
std::unique_ptr<TPart> ColouredCube() {
  auto Cube = MakeCube(-1, 1);
  for (int f = 0; f < 6; ++f) Cube->GetFace(f)->Color = f + 1;
  return Cube;
}

TEST(CutPart, ACubeCutInHalfGetsASquareCap) {
  auto Cube = ColouredCube();
  const std::vector<TVector> VerticesBefore = Cube->Vertices();
  TPartList NewParts;
  NewParts.push_back(std::make_unique<TPart>());
  ASSERT_TRUE(TPartUtils::CutPart(*Cube, {{1, 0, 0}, 0}, NewParts, kSlice, 0));
  ASSERT_EQ(NewParts.size(), 2u);
  const TPart& Half = *NewParts[1];

  // Four halved sides, the whole side x = 1 and the cap.
  ASSERT_EQ(Half.GetFaceCount(), 6);
  for (const TColor Side : {1, 2, 3, 5}) EXPECT_EQ(FacesWithColor(Half, Side).size(), 1u) << "side " << Side;
  EXPECT_EQ(FacesWithColor(Half, 6).size(), 0u);
  ASSERT_EQ(FacesWithColor(Half, 4).size(), 1u);
  EXPECT_TRUE(AreaVector(*FacesWithColor(Half, 4)[0]).IsNear({8, 0, 0}));
  const auto Caps = FacesWithColor(Half, kSlice);
  ASSERT_EQ(Caps.size(), 1u);
  const TFace& Cap = *Caps[0];
  ASSERT_EQ(Cap.GetVertexCount(), 4);
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(static_cast<double>(Cap.GetVertex(i).x()), 0.0, 1e-12);
  EXPECT_TRUE(Cap.GetNorm().IsNear({-1, 0, 0}));
  EXPECT_TRUE(AreaVector(Cap).IsNear({-8, 0, 0}));
  EXPECT_TRUE(Cap.AllEdgesVisible());

  EXPECT_TRUE(IsClosedAndOriented(Half));
  EXPECT_NEAR(static_cast<double>(Volume(Half)), 4.0, 1e-9);
  EXPECT_TRUE(Half.Contains({0.5L, 0.3L, -0.9L}));
  EXPECT_FALSE(Half.Contains({-0.5L, 0, 0}));

  // The cube itself is untouched.
  EXPECT_EQ(Cube->Vertices(), VerticesBefore);
  ASSERT_EQ(Cube->GetFaceCount(), 6);
  for (int f = 0; f < 6; ++f) EXPECT_EQ(Cube->GetFace(f)->GetVertexCount(), 4);
  EXPECT_NEAR(static_cast<double>(Volume(*Cube)), 8.0, 1e-9);
}

TEST(CutPart, TheEdgeMaskHidesCapEdgesOnBothSides) {
  struct TCase {
    int32_t Mask;
    std::vector<bool> Visible;
  };
  const TCase Cases[] = {
      {0, {true, true, true, true}},
      {5, {false, true, false, true}},
      {-1, {false, false, false, false}},
      {0x20, {true, true, true, true}},  // bit 5 would be edge 5: a square has none
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE("mask " + std::to_string(C.Mask));
    auto Cube = ColouredCube();
    TPartList NewParts;
    TPartUtils::CutPart(*Cube, {{1, 0, 0}, 0}, NewParts, kSlice, C.Mask);
    const TPart& Half = *NewParts[0];
    const auto Caps = FacesWithColor(Half, kSlice);
    ASSERT_EQ(Caps.size(), 1u);
    const TFace* Cap = Caps[0];
    ASSERT_EQ(Cap->GetVertexCount(), 4);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(Cap->IsEdgeVisible(i), C.Visible[i]) << "cap edge " << i;
      int Corner = 0;
      const TFace* Side = OppositeEdge(Half, Cap, Cap->GetVertexIndex(i), Cap->GetVertexIndex(i + 1), Corner);
      ASSERT_NE(Side, nullptr) << "cap edge " << i;
      EXPECT_EQ(Side->IsEdgeVisible(Corner), C.Visible[i]) << "side along cap edge " << i;
    }
  }
}

TEST(CutPart, FacesInThePlane) {
  struct TCase {
    const char* Name;
    TPlane Plane;
    int Faces;
    TReal Volume;
  };
  const TCase Cases[] = {
      // The side x = 1 lies in the plane looking into the cut-off side: the piece is the cube.
      {"x = 1 keeping x < 1", {{-1, 0, 0}, -1}, 6, 8},
      {"x = -1 keeping x > -1", {{1, 0, 0}, -1}, 6, 8},
      // Nothing lies outside; the side in the plane looks away from the piece.
      {"x = 1 keeping x > 1", {{1, 0, 0}, 1}, 0, 0},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    auto Cube = ColouredCube();
    for (int f = 0; f < 6; ++f)
      for (int i = 0; i < 4; ++i) Cube->GetFace(f)->SetEdgeVisibility(i, false);
    TPartList NewParts;
    ASSERT_TRUE(TPartUtils::CutPart(*Cube, C.Plane, NewParts, kSlice, 0));
    ASSERT_EQ(NewParts.size(), 1u);
    const TPart& Piece = *NewParts[0];
    EXPECT_EQ(Piece.GetFaceCount(), C.Faces);
    EXPECT_TRUE(FacesWithColor(Piece, kSlice).empty());
    EXPECT_TRUE(IsClosedAndOriented(Piece));
    EXPECT_NEAR(static_cast<double>(Volume(Piece)), static_cast<double>(C.Volume), 1e-9);
    // Edges lying in the plane are shown; the others keep their hidden state.
    for (const auto& Face : Piece.Faces())
      for (int i = 0; i < Face->GetVertexCount(); ++i) {
        const bool InPlane = std::fabs(C.Plane.DistanceToPoint(Face->GetVertex(i))) < 1e-9 &&
                             std::fabs(C.Plane.DistanceToPoint(Face->GetVertex(i + 1))) < 1e-9;
        EXPECT_EQ(Face->IsEdgeVisible(i), InPlane);
      }
  }
}

TEST(CutPart, ACutThroughEdgesOfTheCube) {
  // The plane x + y = 0 runs through two edges of the cube: the piece is a triangular prism.
  auto Cube = ColouredCube();
  const TVector Normal = TVector(1, 1, 0).Norm();
  TPartList NewParts;
  ASSERT_TRUE(TPartUtils::CutPart(*Cube, {Normal, 0}, NewParts, kSlice, 0));
  const TPart& Prism = *NewParts[0];
  EXPECT_EQ(Prism.GetFaceCount(), 5);
  for (const TColor Side : {1, 2, 4, 5}) EXPECT_EQ(FacesWithColor(Prism, Side).size(), 1u) << "side " << Side;
  const auto Caps = FacesWithColor(Prism, kSlice);
  ASSERT_EQ(Caps.size(), 1u);
  EXPECT_EQ(Caps[0]->GetVertexCount(), 4);
  EXPECT_TRUE(Caps[0]->GetNorm().IsNear(-Normal));
  EXPECT_EQ(FacesWithColor(Prism, 1)[0]->GetVertexCount(), 3);
  EXPECT_TRUE(IsClosedAndOriented(Prism));
  EXPECT_NEAR(static_cast<double>(Volume(Prism)), 4.0, 1e-9);
}

TEST(CutPart, ACutAcrossBothArmsOfAUGivesTwoCaps) {
  auto U = MakePrism({{0, 0}, {3, 0}, {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}}, 0, 1);
  TPartList NewParts;
  ASSERT_TRUE(TPartUtils::CutPart(*U, {{0, 1, 0}, 2}, NewParts, kSlice, 0));
  const TPart& Tips = *NewParts[0];
  const auto Caps = FacesWithColor(Tips, kSlice);
  ASSERT_EQ(Caps.size(), 2u);
  for (const TFace* Cap : Caps) {
    EXPECT_EQ(Cap->GetVertexCount(), 4);
    EXPECT_TRUE(AreaVector(*Cap).IsNear({0, -2, 0}));
  }
  // Per arm: top, bottom, the end and two sides, plus the cap.
  EXPECT_EQ(Tips.GetFaceCount(), 12);
  EXPECT_TRUE(IsClosedAndOriented(Tips));
  EXPECT_NEAR(static_cast<double>(Volume(Tips)), 2.0, 1e-9);
}

TEST(CutPart, ACubeCutIntoTwentySevenPieces) {
  // As a puzzle is built: every plane cuts every part it passes through into its two sides.
  TPartList Parts;
  Parts.push_back(MakeCube(-1.5L, 1.5L));
  for (const TVector Axis : {TVector(1, 0, 0), TVector(0, 1, 0), TVector(0, 0, 1)})
    for (const TReal d : {-0.5L, 0.5L}) {
      const TPlane Plane{Axis, d};
      const TPlane Reverse{-Axis, -d};
      TPartList Next;
      for (auto& Part : Parts) {
        if (Part->HalfPlane(Plane) != hopIntersect) {
          Next.push_back(std::move(Part));
          continue;
        }
        TPartUtils::CutPart(*Part, Plane, Next, kSlice, 0);
        TPartUtils::CutPart(*Part, Reverse, Next, kSlice, 0);
      }
      Parts = std::move(Next);
    }
  ASSERT_EQ(Parts.size(), 27u);
  TReal Total = 0;
  for (const auto& Part : Parts) {
    EXPECT_EQ(Part->GetFaceCount(), 6);
    EXPECT_TRUE(IsClosedAndOriented(*Part));
    EXPECT_EQ(Part->Vertices().size(), 8u);
    EXPECT_NEAR(static_cast<double>(Volume(*Part)), 1.0, 1e-9);
    Total += Volume(*Part);
  }
  EXPECT_NEAR(static_cast<double>(Total), 27.0, 1e-8);
}

// Both pieces of a split equal, bit for bit, the two cuts they stand for: one by the plane turned
// round, one by the plane. Parts whose faces fall into several pieces on one side (the U), faces
// in the plane, planes through corners and edges, slanted planes, hidden edges and cap masks.
TEST(SplitPart, GivesThePiecesOfTheTwoCuts) {
  auto Hidden = [](std::unique_ptr<TPart> Part) {
    for (int f = 0; f < Part->GetFaceCount(); f += 2) Part->GetFace(f)->SetEdgeVisibility(1, false);
    return Part;
  };
  auto U = [] { return MakePrism({{0, 0}, {3, 0}, {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}}, 0, 1); };
  struct TCase {
    const char* Name;
    std::unique_ptr<TPart> (*Make)();
    TPlane Plane;
    int32_t InsideEdges, OutsideEdges;
  };
  const TCase Cases[] = {
      {"cube, axis plane", [] { return ColouredCube(); }, {{1, 0, 0}, 0.25L}, 0, 0},
      {"cube, through its edges", [] { return ColouredCube(); }, {TVector(1, 1, 0).Norm(), 0}, 1, 6},
      {"cube, through a corner", [] { return ColouredCube(); }, {TVector(1, 1, 1).Norm(), TReal(1) / 3}, 0, -1},
      {"cube, slanted", [] { return ColouredCube(); }, {TVector(0.3L, -0.8L, 0.52L).Norm(), 0.1L}, 5, 0},
      {"cube, a side in the plane", [] { return ColouredCube(); }, {{1, 0, 0}, 1}, 0, 0},
      {"cube, missed", [] { return ColouredCube(); }, {{0, 0, 1}, 3}, 0, 0},
      {"U, across both arms", +U, {{0, 1, 0}, 2}, 2, 0},
      {"U, slanted across the notch", +U, {TVector(0.2L, 1, 0.1L).Norm(), 1.7L}, 0, 3},
      {"U, along its floor", +U, {{0, -1, 0}, -1}, 0, 0},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    for (const bool WithHiddenEdges : {false, true}) {
      const auto Part = WithHiddenEdges ? Hidden(C.Make()) : C.Make();
      TPlane Opposite = C.Plane;
      Opposite.TurnRound();
      TPartList Expected, Split;
      TPartUtils::CutPart(*Part, Opposite, Expected, kSlice, C.InsideEdges);
      TPartUtils::CutPart(*Part, C.Plane, Expected, kSlice + 1, C.OutsideEdges);
      TPartUtils::SplitPart(*Part, C.Plane, Split, kSlice, C.InsideEdges, kSlice + 1, C.OutsideEdges);
      ASSERT_EQ(Split.size(), 2u);
      for (int Side = 0; Side < 2; ++Side) {
        const TPart& A = *Expected[Side];
        const TPart& B = *Split[Side];
        ASSERT_EQ(A.Vertices().size(), B.Vertices().size()) << "side " << Side;
        // The ten bytes of each 80-bit coordinate that hold its value; the rest is padding.
        for (size_t v = 0; v < A.Vertices().size(); ++v)
          for (int c = 0; c < 3; ++c)
            EXPECT_EQ(std::memcmp(&A.Vertices()[v].FData[c], &B.Vertices()[v].FData[c], 10), 0)
                << "side " << Side << ", vertex " << v << ", coordinate " << c;
        ASSERT_EQ(A.GetFaceCount(), B.GetFaceCount()) << "side " << Side;
        for (int f = 0; f < A.GetFaceCount(); ++f) {
          const TFace& F = *A.GetFace(f);
          const TFace& G = *B.GetFace(f);
          EXPECT_EQ(F.Color, G.Color) << "side " << Side << ", face " << f;
          ASSERT_EQ(F.GetVertexCount(), G.GetVertexCount()) << "side " << Side << ", face " << f;
          for (int i = 0; i < F.GetVertexCount(); ++i) {
            EXPECT_EQ(F.GetVertexIndex(i), G.GetVertexIndex(i)) << "side " << Side << ", face " << f;
            EXPECT_EQ(F.IsEdgeVisible(i), G.IsEdgeVisible(i)) << "side " << Side << ", face " << f;
          }
        }
      }
    }
  }
}

// Two unit cubes side by side along x; the sides of each are coloured by the direction they face.
struct TTwoCubes {
  std::unique_ptr<TPart> Left = MakeCube(0, 1);
  std::unique_ptr<TPart> Right = MakeCube(0, 1);
  // Face order of MakeCube: z = lo, z = hi, y = lo, x = hi, y = hi, x = lo.
  static constexpr int kXHi = 3;
  static constexpr int kXLo = 5;

  TTwoCubes() {
    Right->Trans(TMatrix::GetMoveMatrix({1, 0, 0}));
    for (int f = 0; f < 6; ++f) Left->GetFace(f)->Color = Right->GetFace(f)->Color = 10 + f;
    Left->GetFace(kXHi)->Color = -1;
    Right->GetFace(kXLo)->Color = -1;
  }
};

TEST(CombineParts, CubesSharingAnUncolouredFaceBecomeOneBox) {
  TTwoCubes C;
  TPart Box;
  ASSERT_TRUE(TPartUtils::CombineParts(*C.Left, *C.Right, Box));
  // The four sides across the seam merge into rectangles; the ends stay.
  ASSERT_EQ(Box.GetFaceCount(), 6);
  for (const auto& Face : Box.Faces()) {
    EXPECT_EQ(Face->GetVertexCount(), 4);
    EXPECT_NE(Face->Color, -1);
    EXPECT_EQ(Face->PartVertices(), &Box.Vertices());
  }
  EXPECT_EQ(Box.Vertices().size(), 8u);
  EXPECT_TRUE(IsClosedAndOriented(Box));
  EXPECT_NEAR(static_cast<double>(Volume(Box)), 2.0, 1e-9);
  EXPECT_TRUE(Box.Contains({1.8L, 0.5L, 0.5L}));
  EXPECT_TRUE(Box.Contains({0.2L, 0.5L, 0.5L}));
}

TEST(CombineParts, SidesOfDifferentColoursStaySeparate) {
  TTwoCubes C;
  for (const int f : {0, 1, 2, 4}) C.Right->GetFace(f)->Color = 20 + f;
  TPart Box;
  ASSERT_TRUE(TPartUtils::CombineParts(*C.Left, *C.Right, Box));
  EXPECT_EQ(Box.GetFaceCount(), 10);
  EXPECT_TRUE(IsClosedAndOriented(Box));
  EXPECT_NEAR(static_cast<double>(Volume(Box)), 2.0, 1e-9);
}

TEST(CombineParts, AHiddenStickerCountsAsUncoloured) {
  TTwoCubes C;
  C.Left->GetFace(TTwoCubes::kXHi)->Color = 0xFF;
  C.Left->GetFace(TTwoCubes::kXHi)->IsStickerVisible = false;
  TPart Box;
  EXPECT_TRUE(TPartUtils::CombineParts(*C.Left, *C.Right, Box));
  EXPECT_EQ(Box.GetFaceCount(), 6);
}

TEST(CombineParts, RefusesPartsWithoutAnUncolouredSharedFace) {
  struct TCase {
    const char* Name;
    TColor LeftSeam;
    TColor RightSeam;
    TVector RightShift;
  };
  const TCase Cases[] = {
      {"both seam faces coloured", 1, 2, {}},
      {"one seam face coloured", -1, 2, {}},
      {"parts apart", -1, -1, {0.5L, 0, 0}},
  };
  for (const TCase& Case : Cases) {
    TTwoCubes C;
    C.Left->GetFace(TTwoCubes::kXHi)->Color = Case.LeftSeam;
    C.Right->GetFace(TTwoCubes::kXLo)->Color = Case.RightSeam;
    C.Right->Trans(TMatrix::GetMoveMatrix(Case.RightShift));
    TPart Box;
    EXPECT_FALSE(TPartUtils::CombineParts(*C.Left, *C.Right, Box)) << Case.Name;
    EXPECT_EQ(Box.GetFaceCount(), 0) << Case.Name;
    EXPECT_TRUE(Box.Vertices().empty()) << Case.Name;
  }
}

TEST(NearestFace, ByDistanceToTheFacePlanes) {
  auto Cube = MakeCube(-1, 1);
  // Face order: z = -1, z = 1, y = -1, x = 1, y = 1, x = -1.
  EXPECT_EQ(TPartUtils::GetNearestFace(*Cube, {0.9L, 0, 0}), Cube->GetFace(3));
  EXPECT_EQ(TPartUtils::GetNearestFace(*Cube, {0.2L, 0.1L, 1.3L}), Cube->GetFace(1));
  EXPECT_EQ(TPartUtils::GetNearestFace(*Cube, {0, -1.1L, 0}), Cube->GetFace(2));
  // All six planes at distance 1: the first face wins.
  EXPECT_EQ(TPartUtils::GetNearestFace(*Cube, {0, 0, 0}), Cube->GetFace(0));
  EXPECT_EQ(TPartUtils::GetNearestFace(*Cube, {3e10L, 3e10L, 3e10L}), nullptr);
  EXPECT_EQ(TPartUtils::GetNearestFace(TPart(), {0, 0, 0}), nullptr);
}

}  // namespace
