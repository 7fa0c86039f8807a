// TFaceUtils::CutFace: the pieces of a face on the outside of a plane, their orientation and the
// visibility of their edges.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "model/uFace.h"
#include "model/uFaceUtils.h"

namespace {

using TFaceList = std::vector<std::unique_ptr<TFace>>;

struct TCutScene {
  std::vector<TVector> Points;
  TFace Face{&Points};
  std::vector<TVector> NewPoints;
  TFaceList Pieces;

  explicit TCutScene(const std::vector<TVector>& Ring) {
    for (const TVector& P : Ring) Face.AddVector(P, true);
  }
  bool Cut(const TVector& Normal, TReal Distance, bool CutEdgesInvisible = false) {
    return TFaceUtils::CutFace(Face, {Normal.Norm(), Distance}, CutEdgesInvisible, &NewPoints, Pieces);
  }
};

const std::vector<TVector> kUnitSquare = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};

// Twice the area, along the normal of a counter-clockwise ring.
TVector AreaVector(const TFace& Face) {
  TVector Sum;
  for (int i = 0; i < Face.GetVertexCount(); ++i) Sum = Sum + Face.GetVertex(i) * Face.GetVertex(i + 1);
  return Sum;
}

std::string Describe(const TFace& Face) {
  std::string S;
  for (int i = 0; i < Face.GetVertexCount(); ++i) {
    const TVector P = Face.GetVertex(i);
    S += "(" + std::to_string(static_cast<double>(P.x())) + ", " + std::to_string(static_cast<double>(P.y())) + ", " +
         std::to_string(static_cast<double>(P.z())) + ") ";
  }
  return S;
}

// The corner of Face at Expected[0] and the following corners match Expected in cyclic order;
// returns that corner's position, or -1.
int FindCyclicRing(const TFace& Face, const std::vector<TVector>& Expected) {
  const int n = Face.GetVertexCount();
  if (n != static_cast<int>(Expected.size())) return -1;
  for (int Start = 0; Start < n; ++Start) {
    bool Match = true;
    for (int i = 0; i < n && Match; ++i) Match = Face.GetVertex(Start + i).IsNear(Expected[i]);
    if (Match) return Start;
  }
  return -1;
}

TEST(CutFace, SquareByAVerticalPlaneKeepsTheOutsideHalf) {
  for (const bool CutEdgesInvisible : {false, true}) {
    TCutScene S(kUnitSquare);
    S.Face.Color = 0x00AA00;
    S.Face.TextureId = 4;
    S.Face.SetEdgeVisibility(1, false);  // the right side, from (1, 0) to (1, 1)
    ASSERT_TRUE(S.Cut({1, 0, 0}, 0.5L, CutEdgesInvisible));
    ASSERT_EQ(S.Pieces.size(), 1u);
    const TFace& Piece = *S.Pieces[0];
    const int Start = FindCyclicRing(Piece, {{0.5L, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0.5L, 1, 0}});
    ASSERT_GE(Start, 0) << Describe(Piece);
    SCOPED_TRACE(CutEdgesInvisible ? "cut edges invisible" : "cut edges visible");
    EXPECT_TRUE(Piece.IsEdgeVisible(Start % 4));               // bottom
    EXPECT_FALSE(Piece.IsEdgeVisible((Start + 1) % 4));        // right side keeps its hidden edge
    EXPECT_TRUE(Piece.IsEdgeVisible((Start + 2) % 4));         // top
    EXPECT_EQ(Piece.IsEdgeVisible((Start + 3) % 4), !CutEdgesInvisible);  // the cut
    EXPECT_EQ(Piece.Color, 0x00AA00);
    EXPECT_EQ(Piece.TextureId, -1);
    EXPECT_EQ(Piece.PartVertices(), &S.NewPoints);
    EXPECT_TRUE(Piece.GetNorm().IsNear({0, 0, 1}));
  }
}

TEST(CutFace, TheOppositeNormalKeepsTheOtherHalf) {
  TCutScene S(kUnitSquare);
  ASSERT_TRUE(S.Cut({-1, 0, 0}, -0.5L));
  ASSERT_EQ(S.Pieces.size(), 1u);
  EXPECT_GE(FindCyclicRing(*S.Pieces[0], {{0, 0, 0}, {0.5L, 0, 0}, {0.5L, 1, 0}, {0, 1, 0}}), 0)
      << Describe(*S.Pieces[0]);
  EXPECT_TRUE(S.Pieces[0]->GetNorm().IsNear({0, 0, 1}));
}

TEST(CutFace, PiecesReusePointsAlreadyInTheTargetList) {
  TCutScene S(kUnitSquare);
  S.NewPoints = {{1, 1, 0}, {0.5L, 0, 0}};
  ASSERT_TRUE(S.Cut({1, 0, 0}, 0.5L));
  EXPECT_EQ(S.NewPoints.size(), 4u);
}

TEST(CutFace, ProducesNothingWithoutAnOutsidePart) {
  struct TCase {
    const char* Name;
    TVector Normal;
    TReal Distance;
  };
  const TCase Cases[] = {
      {"face in the plane", {0, 0, 1}, 0},
      {"face in the plane, opposite normal", {0, 0, -1}, 0},
      {"face entirely inside", {1, 0, 0}, 2},
      {"face touching the plane from inside", {1, 0, 0}, 1},
      {"corner 3e-6 beyond the plane counts as in it", {1, 0, 0}, 1 - 3e-6L},
  };
  for (const TCase& C : Cases) {
    TCutScene S(kUnitSquare);
    EXPECT_FALSE(S.Cut(C.Normal, C.Distance)) << C.Name;
    EXPECT_TRUE(S.Pieces.empty()) << C.Name;
    EXPECT_TRUE(S.NewPoints.empty()) << C.Name;
  }
  std::vector<TVector> Points = {{0, 0, 0}, {1, 0, 0}};
  TFace Segment(&Points);
  Segment.AddVertexByIndex(0, true);
  Segment.AddVertexByIndex(1, true);
  TFaceList Pieces;
  std::vector<TVector> NewPoints;
  EXPECT_FALSE(TFaceUtils::CutFace(Segment, {{1, 0, 0}, 0.5L}, false, &NewPoints, Pieces));
}

TEST(CutFace, AFaceEntirelyOutsideIsCopied) {
  TCutScene S(kUnitSquare);
  S.Face.SetEdgeVisibility(2, false);
  ASSERT_TRUE(S.Cut({1, 0, 0}, -1));
  ASSERT_EQ(S.Pieces.size(), 1u);
  const TFace& Piece = *S.Pieces[0];
  const int Start = FindCyclicRing(Piece, kUnitSquare);
  ASSERT_GE(Start, 0) << Describe(Piece);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Piece.IsEdgeVisible((Start + i) % 4), i != 2) << "edge " << i;
}

TEST(CutFace, ACutThroughCornersKeepsTheVisibilityOfTheCut) {
  // The diagonal from (0, 0) to (1, 1): both ends of the cut are corners of the face.
  for (const bool CutEdgesInvisible : {false, true}) {
    TCutScene S(kUnitSquare);
    for (int i = 0; i < 4; ++i) S.Face.SetEdgeVisibility(i, CutEdgesInvisible);
    ASSERT_TRUE(S.Cut({1, -1, 0}, 0, CutEdgesInvisible));
    ASSERT_EQ(S.Pieces.size(), 1u);
    const TFace& Piece = *S.Pieces[0];
    const int Start = FindCyclicRing(Piece, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
    ASSERT_GE(Start, 0) << Describe(Piece);
    SCOPED_TRACE(CutEdgesInvisible ? "cut edges invisible" : "cut edges visible");
    EXPECT_EQ(Piece.IsEdgeVisible(Start % 3), CutEdgesInvisible);
    EXPECT_EQ(Piece.IsEdgeVisible((Start + 1) % 3), CutEdgesInvisible);
    EXPECT_EQ(Piece.IsEdgeVisible((Start + 2) % 3), !CutEdgesInvisible);  // the diagonal
  }
}

TEST(CutFace, CornersWithin4e6OfThePlaneLieInIt) {
  // Keeping the side below the x axis: an apex 3e-6 above it stays a corner of the piece;
  // 5e-6 above, it is cut off and the cut corners lie on the axis.
  struct TCase {
    TReal Apex;
    TReal ExpectedTopY;
  };
  const TCase Cases[] = {{3e-6L, 3e-6L}, {5e-6L, 0}};
  for (const TCase& C : Cases) {
    TCutScene S({{-1, -1, 0}, {1, -1, 0}, {0, C.Apex, 0}});
    ASSERT_TRUE(S.Cut({0, -1, 0}, 0));
    ASSERT_EQ(S.Pieces.size(), 1u);
    const TFace& Piece = *S.Pieces[0];
    ASSERT_EQ(Piece.GetVertexCount(), 3) << Describe(Piece);
    TReal TopY = -1;
    for (int i = 0; i < 3; ++i) TopY = std::max(TopY, Piece.GetVertex(i).y());
    EXPECT_NEAR(static_cast<double>(TopY), static_cast<double>(C.ExpectedTopY), 1e-12) << "apex " << (double)C.Apex;
  }
}

TEST(CutFace, ASliverThinnerThanTheVertexToleranceYieldsNoFace) {
  TCutScene S(kUnitSquare);
  EXPECT_FALSE(S.Cut({1, 0, 0}, 1 - 2e-5L));
  EXPECT_TRUE(S.Pieces.empty());
}

// A U open to +y: the arms span x in [0, 1] and [2, 3], y up to 3; the base y in [0, 1].
const std::vector<TVector> kUShape = {{0, 0, 0}, {3, 0, 0}, {3, 3, 0}, {2, 3, 0},
                                      {2, 1, 0}, {1, 1, 0}, {1, 3, 0}, {0, 3, 0}};

int CountPieces(const TFaceList& Pieces, const std::vector<TVector>& Ring) {
  int Found = 0;
  for (const auto& Piece : Pieces) Found += FindCyclicRing(*Piece, Ring) >= 0;
  return Found;
}

std::vector<TVector> Reversed(std::vector<TVector> Ring) { return {Ring.rbegin(), Ring.rend()}; }

TEST(CutFace, ACutAcrossBothArmsOfAUGivesTwoPieces) {
  // The face and its reverse: the cut line runs the other way along the crossings, and each
  // piece still keeps the orientation of its face.
  for (const bool Reverse : {false, true}) {
    SCOPED_TRACE(Reverse ? "reversed U" : "U");
    TCutScene S(Reverse ? Reversed(kUShape) : kUShape);
    ASSERT_TRUE(S.Cut({0, 1, 0}, 2));
    ASSERT_EQ(S.Pieces.size(), 2u);
    for (const TReal Left : {0.0L, 2.0L}) {
      const std::vector<TVector> Tip = {{Left, 2, 0}, {Left + 1, 2, 0}, {Left + 1, 3, 0}, {Left, 3, 0}};
      EXPECT_EQ(CountPieces(S.Pieces, Reverse ? Reversed(Tip) : Tip), 1) << "arm at x = " << (double)Left;
    }
    const TVector Normal(0, 0, Reverse ? -1 : 1);
    for (const auto& Piece : S.Pieces) {
      EXPECT_TRUE(Piece->GetNorm().IsNear(Normal)) << Describe(*Piece);
      EXPECT_TRUE(AreaVector(*Piece).IsNear(Normal * 2)) << Describe(*Piece);
    }
  }
}

TEST(CutFace, ACombGivesOnePiecePerTooth) {
  // Three teeth pointing up from a base; the cut takes their tips.
  const std::vector<TVector> Comb = {{0, 0, 0}, {5, 0, 0}, {5, 3, 0}, {4, 3, 0}, {4, 1, 0}, {3, 1, 0},
                                     {3, 3, 0}, {2, 3, 0}, {2, 1, 0}, {1, 1, 0}, {1, 3, 0}, {0, 3, 0}};
  TCutScene Tips(Comb);
  ASSERT_TRUE(Tips.Cut({0, 1, 0}, 2));
  ASSERT_EQ(Tips.Pieces.size(), 3u);
  for (const TReal Left : {0.0L, 2.0L, 4.0L})
    EXPECT_EQ(CountPieces(Tips.Pieces, {{Left, 2, 0}, {Left + 1, 2, 0}, {Left + 1, 3, 0}, {Left, 3, 0}}), 1)
        << "tooth at x = " << (double)Left;
  // The other side is one piece: the base with shortened teeth.
  TCutScene Base(Comb);
  ASSERT_TRUE(Base.Cut({0, -1, 0}, -2));
  ASSERT_EQ(Base.Pieces.size(), 1u);
  EXPECT_EQ(Base.Pieces[0]->GetVertexCount(), 12);
  EXPECT_TRUE(AreaVector(*Base.Pieces[0]).IsNear({0, 0, 2 * 8}));
  EXPECT_TRUE(Base.Pieces[0]->GetNorm().IsNear({0, 0, 1}));
}

TEST(CutFace, APolygonInAnyOrientationKeepsItsNormal) {
  // A regular 64-gon tilted out of the coordinate planes, cut through its centre.
  const int n = 64;
  const TVector U = TVector(1, 1, 0).Norm();
  const TVector V = TVector(-1, 1, 1).Norm();
  std::vector<TVector> Ring;
  for (int i = 0; i < n; ++i) {
    const TReal a = 2 * kPi * (i + 0.5L) / n;
    Ring.push_back(U * std::cos(a) + V * std::sin(a));
  }
  const TVector Normal = (U * V).Norm();
  TCutScene S(Ring);
  ASSERT_TRUE(S.Face.GetNorm().IsNear(Normal));
  ASSERT_TRUE(S.Cut(U, 0));
  ASSERT_EQ(S.Pieces.size(), 1u);
  EXPECT_EQ(S.Pieces[0]->GetVertexCount(), n / 2 + 2);
  EXPECT_TRUE(S.Pieces[0]->GetNorm().IsNear(Normal));
  const TReal HalfArea = AreaVector(S.Face).GetAbs() / 2;
  EXPECT_NEAR(static_cast<double>(AreaVector(*S.Pieces[0]).GetAbs()), static_cast<double>(HalfArea), 1e-9);
}

}  // namespace
