// TFace: the ring of corners, its normal and plane, the half-space test, the clean-up of
// degenerate corners and the face helpers (opposite faces, merging).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "geometry/uErrors.h"
#include "model/uFace.h"
#include "model/uFaceUtils.h"

namespace {

// A face over its own vertex list, built from a ring of points.
struct TFaceOnPoints {
  // Declared before Face, which is built with its address; the list has to stay in place while the
  // face is in use.
  std::vector<TVector> Points;
  TFace Face{&Points};

  // Points starts empty and is filled by AddVector, so ring points closer than 1e-4 end up sharing
  // one entry. The flag makes each edge visible.
  explicit TFaceOnPoints(const std::vector<TVector>& Ring) {
    for (const TVector& P : Ring) Face.AddVector(P, true);
  }
};

// Counter-clockwise seen from +z, so the normal is (0, 0, 1). Tests also rely on corner i having
// vertex index i.
const std::vector<TVector> kUnitSquare = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
// An L shape whose corner 0 is the reflex corner of the notch.
const std::vector<TVector> kLShape = {{1, 1, 0}, {0, 1, 0}, {0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {1, 2, 0}};

std::vector<TVector> Reversed(std::vector<TVector> Ring) { return {Ring.rbegin(), Ring.rend()}; }

std::vector<TVector> Corners(const TFace& Face) {
  std::vector<TVector> Out;
  for (int i = 0; i < Face.GetVertexCount(); ++i) Out.push_back(Face.GetVertex(i));
  return Out;
}

// Corners are compared in order from corner 0, so the right ring with another start fails. The
// size check returns before the loop could read past the shorter list.
void ExpectSameRing(const std::vector<TVector>& Actual, const std::vector<TVector>& Expected) {
  ASSERT_EQ(Actual.size(), Expected.size());
  for (size_t i = 0; i < Actual.size(); ++i)
    EXPECT_TRUE(Actual[i].IsNear(Expected[i])) << "corner " << i << " is (" << Actual[i].x() << ", "
                                                << Actual[i].y() << ", " << Actual[i].z() << ")";
}

// The cross product of the two edges at a reflex corner points the wrong way. At corner 0 of the L
// the edges run (0, -1) and then (-1, 0), which gives -z although the ring's normal is +z, so the
// normal has to be taken at a corner that is surely convex.
TEST(FaceNormal, FollowsTheRightHandRuleEvenAtAReflexStart) {
  struct TCase {
    const char* Name;
    std::vector<TVector> Ring;
    TVector Normal;
  };
  const TCase Cases[] = {
      {"square", kUnitSquare, {0, 0, 1}},
      {"reversed square", Reversed(kUnitSquare), {0, 0, -1}},
      {"L shape", kLShape, {0, 0, 1}},
      {"reversed L shape", Reversed(kLShape), {0, 0, -1}},
      {"square in the plane x = 3", {{3, 0, 0}, {3, 2, 0}, {3, 2, 2}, {3, 0, 2}}, {1, 0, 0}},
  };
  for (const TCase& C : Cases) {
    TFaceOnPoints F(C.Ring);
    EXPECT_TRUE(F.Face.GetNorm().IsNear(C.Normal)) << C.Name;
  }
}

TEST(FaceNormal, StepsPastAStraightExtremeCorner) {
  // Corner 0 has the smallest x but lies on the straight left side.
  TFaceOnPoints F({{0, 0.5L, 0}, {0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}});
  // Both edges at corner 0 run along -y, so their cross product is zero. Corner 1 has the same
  // smallest x and really turns.
  EXPECT_EQ(FindNormalVertex(F.Face), 1);
  EXPECT_TRUE(F.Face.GetNorm().IsNear({0, 0, 1}));
}

TEST(FaceNormal, DegenerateFacesHaveNoNormal) {
  TFaceOnPoints Two({{0, 0, 0}, {1, 0, 0}});
  // Two corners enclose nothing: the search answers -1 and GetNorm the zero vector. Three corners
  // on one line also give the zero vector, so callers must be ready for it.
  EXPECT_EQ(FindNormalVertex(Two.Face), -1);
  EXPECT_EQ(Two.Face.GetNorm(), TVector());
  TFaceOnPoints Line({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
  EXPECT_EQ(Line.Face.GetNorm(), TVector());
}

TEST(FaceNormal, CacheIsRefreshedAfterChangesToTheRing) {
  TFaceOnPoints F(kLShape);
  // The convexity comes out of the normal computation and stays ftUnknown until GetNorm has run.
  EXPECT_EQ(F.Face.Convexity(), ftUnknown);
  F.Face.GetNorm();
  EXPECT_EQ(F.Face.Convexity(), ftReflex);
  // Rotation renumbers the corners, so a remembered corner number would now mean another corner;
  // the cached result is dropped.
  F.Face.Rotate(2);
  EXPECT_EQ(F.Face.Convexity(), ftUnknown);
  EXPECT_TRUE(F.Face.GetNorm().IsNear({0, 0, 1}));

  TFaceOnPoints Square(kUnitSquare);
  Square.Face.GetNorm();
  EXPECT_EQ(Square.Face.Convexity(), ftConvex);
  Square.Face.Invalidate();
  EXPECT_EQ(Square.Face.Convexity(), ftUnknown);
  // The corner added last turns the old normal corner into a reflex one.
  TFaceOnPoints Growing({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
  EXPECT_TRUE(Growing.Face.GetNorm().IsNear({0, 0, 1}));
  // With the new corner before it, corner 0 is entered along (2, 0.5) and left along (1, 0); the
  // cross product is -0.5, so the turn is reflex. The new corner has the smallest x and takes over
  // as the normal corner.
  Growing.Face.AddVector({-2, -0.5L, 0}, true);
  EXPECT_TRUE(Growing.Face.GetNorm().IsNear({0, 0, 1}));
  EXPECT_EQ(FindNormalVertex(Growing.Face), 3);
}

TEST(FacePlane, NormalAndDistanceThroughCornerZero) {
  TFaceOnPoints F({{0, 0, 2}, {1, 0, 2}, {1, 1, 2}});
  // The distance is the normal times corner 0: 1 * 2 = 2.
  const TPlane P = F.Face.GetPlane();
  EXPECT_TRUE(P.NormVect.IsNear({0, 0, 1}));
  EXPECT_NEAR(static_cast<double>(P.NormDistance), 2.0, 1e-12);
}

TEST(FaceCorners, IndicesAreCyclic) {
  TFaceOnPoints F(kUnitSquare);
  EXPECT_EQ(F.Face.GetVertex(-1), kUnitSquare[3]);
  EXPECT_EQ(F.Face.GetVertex(4), kUnitSquare[0]);
  // In C++ -5 % 4 is -1, so a plain remainder would not do for negative indices; the result has to
  // be brought back into 0 to 3.
  EXPECT_EQ(F.Face.GetVertex(-5), kUnitSquare[3]);
  EXPECT_EQ(F.Face.GetVertex(9), kUnitSquare[1]);
  EXPECT_EQ(F.Face.GetVertexIndex(-1), 3);
  EXPECT_EQ(F.Face.GetVertexIndex(4), 0);

  // An empty ring has no count to wrap by, so the lookup answers the zero vector, and with no
  // hidden edge all edges count as visible.
  std::vector<TVector> None;
  TFace Empty(&None);
  EXPECT_EQ(Empty.GetVertex(0), TVector());
  EXPECT_EQ(Empty.GetVertex(-1), TVector());
  EXPECT_TRUE(Empty.AllEdgesVisible());
}

TEST(FaceCorners, AddVertexByIndexSkipsARepeatOfTheLastCorner) {
  std::vector<TVector> Points = kUnitSquare;
  TFace F(&Points);
  for (int32_t Index : {0, 1, 1, 2, 3, 3}) F.AddVertexByIndex(Index, true);
  ASSERT_EQ(F.GetVertexCount(), 4);
  // Only the last corner counts: a repeat of an earlier one is a corner of its own.
  F.AddVertexByIndex(0, true);
  EXPECT_EQ(F.GetVertexCount(), 5);
}

TEST(FaceCorners, AddVectorReusesANearPartVertex) {
  struct TCase {
    TVector Point;
    bool Reused;
    size_t VertexCount;
    int32_t Index;
  };
  // The part vertices are the unit square; nearness sums the component differences below 1e-4.
  const TCase Cases[] = {
      {{1, 1, 0}, true, 4, 2},
      {{1.00004L, 0.99996L, 0.00001L}, true, 4, 2},
      {{1.00006L, 0.99995L, 0}, false, 5, 4},
      {{0.5L, 0.5L, 0}, false, 5, 4},
  };
  for (const TCase& C : Cases) {
    std::vector<TVector> Points = kUnitSquare;
    TFace F(&Points);
    // The result tells whether an existing vertex was used. Either way the face gains a corner;
    // only the vertex list may stay as it was.
    EXPECT_EQ(F.AddVector(C.Point, false), C.Reused);
    EXPECT_EQ(Points.size(), C.VertexCount);
    EXPECT_EQ(F.GetVertexIndex(0), C.Index);
    EXPECT_FALSE(F.IsEdgeVisible(0));
  }
}

TEST(FaceCorners, EdgeVisibility) {
  TFaceOnPoints F(kUnitSquare);
  EXPECT_TRUE(F.Face.AllEdgesVisible());
  // Edge i runs from corner i to the next, so this hides the top side from (1, 1, 0) to (0, 1, 0).
  F.Face.SetEdgeVisibility(2, false);
  EXPECT_FALSE(F.Face.IsEdgeVisible(2));
  EXPECT_TRUE(F.Face.IsEdgeVisible(1));
  EXPECT_FALSE(F.Face.AllEdgesVisible());
}

TEST(FaceCorners, RotateMovesTheStartOfTheRingWithItsEdges) {
  struct TCase {
    int n;
    std::vector<int32_t> Indices;
  };
  // Old corner n becomes corner 0, with n taken round the ring: for four corners -1 acts like 3,
  // and 5 like 1.
  const TCase Cases[] = {{1, {1, 2, 3, 0}}, {-1, {3, 0, 1, 2}}, {3, {3, 0, 1, 2}}, {5, {1, 2, 3, 0}}, {0, {0, 1, 2, 3}}};
  for (const TCase& C : Cases) {
    TFaceOnPoints F(kUnitSquare);
    F.Face.SetEdgeVisibility(1, false);
    F.Face.Rotate(C.n);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(F.Face.GetVertexIndex(i), C.Indices[i]) << "Rotate(" << C.n << ") corner " << i;
      // The hidden edge starts at vertex 1 and must travel with it, so the expected position is
      // found by the vertex index and not by i.
      EXPECT_EQ(F.Face.IsEdgeVisible(i), C.Indices[i] != 1) << "Rotate(" << C.n << ") edge " << i;
    }
  }
}

TEST(FaceSpikes, ALevelReplacesItsOpposite) {
  TFaceOnPoints F(kUnitSquare);
  F.Face.SetSpike(2);
  // Setting a level twice adds nothing. A level and its negative exclude each other, while other
  // levels are kept side by side.
  F.Face.SetSpike(2);
  EXPECT_EQ(F.Face.Spikes(), std::vector<int32_t>({2}));
  F.Face.SetSpike(-2);
  EXPECT_EQ(F.Face.Spikes(), std::vector<int32_t>({-2}));
  F.Face.SetSpike(3);
  EXPECT_EQ(F.Face.Spikes(), std::vector<int32_t>({-2, 3}));
}

TEST(FaceState, ClearKeepsStickerVisibility) {
  TFaceOnPoints F(kUnitSquare);
  F.Face.Color = 0x00FF00;
  F.Face.TextureId = 3;
  // Set to false so that a reset to the default true would be noticed after Clear.
  F.Face.IsStickerVisible = false;
  F.Face.SetSpike(1);
  F.Face.Clear();
  EXPECT_EQ(F.Face.Color, -1);
  EXPECT_EQ(F.Face.TextureId, -1);
  EXPECT_EQ(F.Face.GetVertexCount(), 0);
  EXPECT_TRUE(F.Face.Spikes().empty());
  EXPECT_FALSE(F.Face.IsStickerVisible);
}

TEST(FaceState, IsColored) {
  struct TCase {
    TColor Color;
    bool StickerVisible;
    bool Colored;
  };
  // Colour 0 is a real colour, black; -1 is the one that means none. A hidden sticker makes the
  // face count as uncoloured whatever its colour.
  const TCase Cases[] = {{0xFF0000, true, true}, {0, true, true}, {-1, true, false}, {0xFF0000, false, false}};
  for (const TCase& C : Cases) {
    TFaceOnPoints F(kUnitSquare);
    F.Face.Color = C.Color;
    F.Face.IsStickerVisible = C.StickerVisible;
    EXPECT_EQ(F.Face.IsColored(), C.Colored) << C.Color << " " << C.StickerVisible;
  }
}

TEST(FaceAssign, OnTheSameVertexListCopiesTheRing) {
  TFaceOnPoints Source(kUnitSquare);
  Source.Face.Color = 0x123456;
  Source.Face.TextureId = 2;
  Source.Face.IsStickerVisible = false;
  Source.Face.SetSpike(4);
  Source.Face.SetEdgeVisibility(3, false);
  // The ring now starts at vertex 1, so a copy that merely numbered its corners from 0 would fail.
  Source.Face.Rotate(1);
  TFace Copy(&Source.Points);
  Copy.Assign(Source.Face);
  EXPECT_EQ(Copy.Color, 0x123456);
  EXPECT_EQ(Copy.TextureId, 2);
  // The flag is not copied: the source has false and the copy keeps its own true.
  EXPECT_TRUE(Copy.IsStickerVisible);
  EXPECT_EQ(Copy.Spikes(), std::vector<int32_t>({4}));
  ASSERT_EQ(Copy.GetVertexCount(), 4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(Copy.GetVertexIndex(i), Source.Face.GetVertexIndex(i));
    EXPECT_EQ(Copy.IsEdgeVisible(i), Source.Face.IsEdgeVisible(i));
  }
  // With a shared list the indices can be taken over as they are, and no point is added.
  EXPECT_EQ(Source.Points.size(), 4u);
}

TEST(FaceAssign, OntoAnotherVertexListAddsThePoints) {
  TFaceOnPoints Source(kUnitSquare);
  Source.Face.SetEdgeVisibility(0, false);
  std::vector<TVector> Other = {{5, 5, 5}, {1, 1, 0}};
  TFace Copy(&Other);
  Copy.Assign(Source.Face);
  ASSERT_EQ(Other.size(), 5u);  // (1, 1, 0) was there already
  // The corners map to indices 2, 3, 1, 4: the one point already present is reused and the other
  // three are appended in ring order.
  EXPECT_EQ(Copy.GetVertexIndex(2), 1);
  ExpectSameRing(Corners(Copy), kUnitSquare);
  EXPECT_FALSE(Copy.IsEdgeVisible(0));
  EXPECT_TRUE(Copy.IsEdgeVisible(1));
  // The copy's points are its own.
  Source.Points[0] = {9, 9, 9};
  EXPECT_EQ(Copy.GetVertex(0), TVector(0, 0, 0));
}

TEST(FaceHalfPlane, ClassifiesCornersWithATolerance) {
  struct TCase {
    const char* Name;
    TPlane Plane;
    THalfOfPlane Expected;
  };
  // The square lies in z = 0, so its signed distance to the plane z = d is -d. Up to 0.00024 that
  // counts as in the plane, from 0.00026 it does not. Inside is the side the normal points away
  // from. Corners in the plane take no side, so a face that only touches it is still inside.
  const TCase Cases[] = {
      {"z = 0.0002", {{0, 0, 1}, 0.0002L}, hopInPlane},
      {"z = 0.00024", {{0, 0, 1}, 0.00024L}, hopInPlane},
      {"z = 0.00026", {{0, 0, 1}, 0.00026L}, hopInside},
      {"z = -0.001", {{0, 0, 1}, -0.001L}, hopOutside},
      {"x = 0.5", {{1, 0, 0}, 0.5L}, hopIntersect},
      {"x = 2", {{1, 0, 0}, 2}, hopInside},
      {"x = 1, touching the right side", {{1, 0, 0}, 1}, hopInside},
      {"-x = 0, touching the left side", {{-1, 0, 0}, 0}, hopInside},
  };
  TFaceOnPoints F(kUnitSquare);
  for (const TCase& C : Cases) EXPECT_EQ(F.Face.HalfPlane(C.Plane), C.Expected) << C.Name;
}

TEST(FaceCheck, RemovesDegenerateCorners) {
  struct TCase {
    const char* Name;
    std::vector<TVector> Ring;
    std::vector<TVector> Expected;
  };
  // In the folded case the ring runs to (2, 0, 0) and back to (1, 0, 0), and the tip goes. When
  // too few corners remain for a face, as with the sliver, the ring is emptied completely.
  const TCase Cases[] = {
      {"straight corner",
       {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}},
       {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}}},
      {"repeated point", {{0, 0, 0}, {1, 0, 0}, {1.00001L, 0, 0}, {1, 1, 0}}, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}},
      {"folded back", {{0, 0, 0}, {2, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}},
      {"straight corner 0", {{1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}, {0, 0, 0}},
       {{2, 0, 0}, {2, 1, 0}, {0, 1, 0}, {0, 0, 0}}},
      {"clean square", kUnitSquare, kUnitSquare},
      {"flat sliver collapses", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {}},
  };
  for (const TCase& C : Cases) {
    std::vector<TVector> Points = C.Ring;
    TFace F(&Points);
    // Added by index because AddVector would replace the near point by its neighbour's vertex, and
    // CheckFace would have no duplicate left to find.
    for (int32_t i = 0; i < static_cast<int32_t>(C.Ring.size()); ++i) F.AddVertexByIndex(i, true);
    F.CheckFace();
    SCOPED_TRACE(C.Name);
    ExpectSameRing(Corners(F), C.Expected);
  }
}

TEST(FaceCheck, ARepeatedIndexIsADuplicate) {
  std::vector<TVector> Points = kUnitSquare;
  TFace F(&Points);
  // The final 0 is accepted because the last corner is 3. The duplicate therefore sits across the
  // ring's end, between corner 4 and corner 0.
  for (int32_t i : {0, 1, 2, 3, 0}) F.AddVertexByIndex(i, true);
  F.CheckFace();
  EXPECT_EQ(F.GetVertexCount(), 4);
}

TEST(FaceCheck, ARemovedDuplicateHandsOnTheVisibilityOfItsEdge) {
  std::vector<TVector> Points = {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 1, 0}};
  TFace F(&Points);
  F.AddVertexByIndex(0, true);
  F.AddVertexByIndex(1, false);  // the edge of no length
  F.AddVertexByIndex(2, true);   // the real edge up the right side
  F.AddVertexByIndex(3, true);
  // Fills the cache first, so that the check after the removal can tell whether it was dropped.
  F.GetNorm();
  F.CheckFace();
  ASSERT_EQ(F.GetVertexCount(), 3);
  EXPECT_TRUE(F.IsEdgeVisible(1));
  // The stale normal corner was dropped with the removal.
  EXPECT_EQ(F.Convexity(), ftUnknown);
  EXPECT_TRUE(F.GetNorm().IsNear({0, 0, 1}));
}

// The corner tests skip the exact work for corners that surely turn; what they answer must stay
// what the plain comparison of the two unit edge directions answers, right across the 1e-4 at
// which it changes and the angle below which the shortcut leaves the decision to it, for short,
// long and degenerate edges.
TEST(FaceHelpers, CornerTestsAgreeWithTheDirectionComparison) {
  // Straight means that the edge into P and the edge out of it have the same unit direction. For a
  // spike, below, the directions towards P from both neighbours agree, so the ring turns back on
  // itself.
  auto Straight = [](const TVector& Prev, const TVector& P, const TVector& Next) {
    return (P - Prev).Norm().IsNear((Next - P).Norm());
  };
  auto Spike = [](const TVector& Prev, const TVector& P, const TVector& Next) {
    return (P - Prev).Norm().IsNear((P - Next).Norm());
  };
  // For unit directions an angle a apart, the component differences add up to 1 - cos a + sin a,
  // roughly a when it is small. So 9.9e-5 still counts as the same direction and 1.01e-4 no longer
  // does.
  const TReal Angles[] = {0, 5e-5L, 9.9e-5L, 1e-4L, 1.01e-4L, 2e-4L, 9.99e-4L, 1e-3L, 1.001e-3L, 0.01L, 1.5L};
  // The extreme lengths fit a long double but not a double. Beside P's coordinates 1e-600 is lost
  // in rounding, so that edge has no length, just like 0; its direction is NaN and near to
  // nothing.
  const TReal Lengths[] = {1, 1e-3L, 1e5L, 1e-600L, 1e600L, 0};
  const TVector P(0.25L, -2, 7);
  int StraightCorners = 0, Spikes = 0, Cases = 0;
  for (const TReal Angle : Angles)
    for (const TReal In : Lengths)
      for (const TReal Out : Lengths)
        for (const TReal Back : {TReal(1), TReal(-1)}) {
          const TVector Prev = P - TVector(In, 0, 0);
          // The incoming edge runs along +x. With Back at -1 the x part is reversed, so small
          // angles make a spike instead of a straight corner.
          const TVector Next = P + TVector(Back * Out * std::cos(Angle), Out * std::sin(Angle), 0);
          // The expected answers come from the plain comparison and not from the angle, so edges
          // without length or with rounding need no special cases.
          const bool ExpectStraight = Straight(Prev, P, Next);
          const bool ExpectSpike = Spike(Prev, P, Next);
          StraightCorners += ExpectStraight;
          Spikes += ExpectSpike;
          ++Cases;
          const std::string Case = "angle " + std::to_string(static_cast<double>(Angle)) + ", lengths " +
                                   std::to_string(static_cast<double>(In)) + " and " +
                                   std::to_string(static_cast<double>(Out)) + (Back < 0 ? ", back" : "");
          EXPECT_EQ(IsStraightCorner(Prev, P, Next), ExpectStraight) << Case;
          EXPECT_EQ(IsSpikeCorner(Prev, P, Next), ExpectSpike) << Case;
          EXPECT_EQ(IsStraightOrSpikeCorner(Prev, P, Next), ExpectStraight || ExpectSpike) << Case;
        }
  // The table holds both answers of both tests.
  EXPECT_GT(StraightCorners, 0);
  EXPECT_LT(StraightCorners, Cases);
  EXPECT_GT(Spikes, 0);
  EXPECT_LT(Spikes, Cases);
  // Ordered comparisons with NaN are false, so a shortcut must not take that for an answer
  // different from the plain comparison's.
  const TVector Nan(std::nanl(""), 0, 0);
  EXPECT_EQ(IsStraightOrSpikeCorner(Nan, P, P + TVector(1, 0, 0)), Straight(Nan, P, P + TVector(1, 0, 0)));
}

TEST(FaceHelpers, CornerTests) {
  // The ring passes (1, 0, 0) on the way to (2, 0, 0) and then turns back to (1.5, 0, 0): corner 1
  // is straight, corner 2 is a spike and corner 0 is an ordinary turn.
  TFaceOnPoints F({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {1.5L, 0, 0}, {1.5L, 1, 0}});
  EXPECT_TRUE(IsStraightVertex(F.Face, 1));
  EXPECT_FALSE(IsSpikeVertex(F.Face, 1));
  EXPECT_TRUE(IsSpikeVertex(F.Face, 2));
  EXPECT_FALSE(IsStraightVertex(F.Face, 2));
  EXPECT_FALSE(IsStraightVertex(F.Face, 0));
  EXPECT_FALSE(IsDuplicateVertex(F.Face, 0));

  std::vector<TVector> Points = {{0, 0, 0}, {0.00003L, 0, 0}, {1, 1, 0}};
  TFace Near(&Points);
  for (int32_t i : {0, 1, 2}) Near.AddVertexByIndex(i, true);
  // The corner before it counts: corner 1 is 0.00003 from corner 0, while corner 2 is far from
  // corner 1.
  EXPECT_TRUE(IsDuplicateVertex(Near, 1));
  EXPECT_FALSE(IsDuplicateVertex(Near, 2));
}

TEST(FaceHelpers, OppositeFaceIsTheSameRingBackwards) {
  TFaceOnPoints Square(kUnitSquare);
  struct TCase {
    const char* Name;
    std::vector<TVector> Ring;
    bool Opposite;
  };
  const TCase Cases[] = {
      {"reversed", Reversed(kUnitSquare), true},
      {"reversed from another start", {{1, 1, 0}, {1, 0, 0}, {0, 0, 0}, {0, 1, 0}}, true},
      {"same direction", kUnitSquare, false},
      {"other corner count", {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}}, false},
      {"no common corner 0", {{0, 2, 0}, {1, 1, 0}, {1, 0, 0}, {0, 1, 0}}, false},
  };
  for (const TCase& C : Cases) {
    // The other face has its own vertex list, so equal indices mean nothing here and the corners
    // have to be matched by position.
    TFaceOnPoints Other(C.Ring);
    EXPECT_EQ(IsOppositeFace(Square.Face, Other.Face), C.Opposite) << C.Name;
  }
}

// Two faces for a merge, on one shared vertex list as the merging part would have them.
struct TMergeScene {
  // A and B add to the same list, so the ends of a shared edge get the same indices in both. Out
  // has a list of its own, which receives only the points of the result.
  std::vector<TVector> Points;
  TFace A{&Points};
  TFace B{&Points};
  std::vector<TVector> OutPoints;
  TFace Out{&OutPoints};

  TMergeScene(const std::vector<TVector>& RingA, const std::vector<TVector>& RingB) {
    for (const TVector& P : RingA) A.AddVector(P, true);
    for (const TVector& P : RingB) B.AddVector(P, true);
  }
};

TEST(FaceMerge, TwoSquaresBecomeOneRectangle) {
  // A runs up the shared side from (1, 0, 0) to (1, 1, 0) and B runs down it. Neighbouring faces
  // with equal normals always cross their common edge in opposite directions.
  TMergeScene S(kUnitSquare, {{1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}});
  S.A.Color = S.B.Color = 0xFF;
  S.B.TextureId = 7;
  // This is the left half of the merged bottom side. The right half, from B, is visible, and the
  // joined side is expected to come out visible.
  S.A.SetEdgeVisibility(0, false);
  ASSERT_TRUE(MergeFaces(S.A, S.B, S.Out));
  // Both junction corners lie on straight sides of the merged outline.
  ExpectSameRing(Corners(S.Out), {{0, 1, 0}, {0, 0, 0}, {2, 0, 0}, {2, 1, 0}});
  EXPECT_EQ(S.Out.Color, 0xFF);
  // A has no texture of its own here, so B's is used. When both have one, A's wins, as the next
  // test shows.
  EXPECT_EQ(S.Out.TextureId, 7);
  EXPECT_TRUE(S.Out.AllEdgesVisible());
  EXPECT_TRUE(S.Out.GetNorm().IsNear({0, 0, 1}));
}

TEST(FaceMerge, AJunctionCornerThatShapesTheOutlineIsKept) {
  // The triangle continues the square's bottom side but not its top side.
  TMergeScene S(kUnitSquare, {{1, 0, 0}, {2, 0, 0}, {1, 1, 0}});
  S.A.TextureId = 1;
  S.B.TextureId = 2;
  ASSERT_TRUE(MergeFaces(S.A, S.B, S.Out));
  // The outline starts where A leaves the shared edge, at (1, 1, 0), and goes round A and then B.
  // The side from (2, 0, 0) arrives at a slant, so that corner stays, while (1, 0, 0) lies on the
  // straight bottom and is dropped.
  ExpectSameRing(Corners(S.Out), {{1, 1, 0}, {0, 1, 0}, {0, 0, 0}, {2, 0, 0}});
  EXPECT_EQ(S.Out.TextureId, 1);
  EXPECT_TRUE(S.Out.GetNorm().IsNear({0, 0, 1}));
}

TEST(FaceMerge, RefusesFacesThatCannotBeJoined) {
  const std::vector<TVector> Right = {{1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}};
  struct TCase {
    const char* Name;
    std::vector<TVector> RingB;
    TColor ColorB;
  };
  // Each case breaks one condition. The upright face shares a reversed edge, so only its normal
  // stops the merge. The last triangle has the right normal but lies on top of the square and runs
  // along its bottom side in the same direction.
  const TCase Cases[] = {
      {"colours differ", Right, 0x00FF00},
      {"normals differ", {{1, 0, 0}, {1, 0, 1}, {1, 1, 1}, {1, 1, 0}}, 0xFF},
      {"no shared edge", {{3, 0, 0}, {4, 0, 0}, {4, 1, 0}, {3, 1, 0}}, 0xFF},
      {"shared edge in the same direction", {{0, 0, 0}, {1, 0, 0}, {0.5L, 0.5L, 0}}, 0xFF},
  };
  for (const TCase& C : Cases) {
    TMergeScene S(kUnitSquare, C.RingB);
    S.A.Color = 0xFF;
    S.B.Color = C.ColorB;
    // A colour no input has, so any write to Out shows. A refused merge must leave the face and
    // its vertex list untouched.
    S.Out.Color = 0x0F0F0F;
    EXPECT_FALSE(MergeFaces(S.A, S.B, S.Out)) << C.Name;
    EXPECT_EQ(S.Out.GetVertexCount(), 0) << C.Name;
    EXPECT_EQ(S.Out.Color, 0x0F0F0F) << C.Name;
    EXPECT_TRUE(S.OutPoints.empty()) << C.Name;
  }
}

}  // namespace
