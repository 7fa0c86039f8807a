// Whole-puzzle construction: cutting, splitting, gluing and removing parts, visibility, and
// finding parts, faces and textures by position.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "model/uPuzzleBase.h"
#include "model/uPuzzleUtils.h"
#include "test_puzzleutils_shapes.h"

using namespace shapes;

namespace {

// Smallest and largest coordinate a of the part's vertices.
std::pair<TReal, TReal> Extent(const TPart& Part, int a) {
  // Seeds both ends from the first vertex, so the part must have at least one. Starting from zero
  // instead would give a wrong range for a part lying wholly on one side of the origin.
  TReal Low = Part.Vertices()[0].FData[a], High = Low;
  for (const TVector& V : Part.Vertices()) {
    Low = std::min(Low, V.FData[a]);
    High = std::max(High, V.FData[a]);
  }
  return {Low, High};
}

// The faces of Part whose normal is IsNear Normal.
std::vector<const TFace*> FacesLooking(const TPart& Part, const TVector& Normal) {
  // The pointers are borrowed from Part and must not be used once it is gone. An empty result
  // means that no side looks that way, which is why the tests check the size before reading a cap.
  std::vector<const TFace*> Found;
  for (const auto& Face : Part.Faces())
    if (Face->GetNorm().IsNear(Normal)) Found.push_back(Face.get());
  return Found;
}

// Listed in part order, so a test can compare the state of the whole puzzle in one expectation.
std::vector<bool> Visibilities(const TPuzzleBase& Puzzle) {
  std::vector<bool> Result;
  for (const auto& Part : Puzzle.FParts) Result.push_back(Part->Visible());
  return Result;
}

}  // namespace

TEST(PuzzleUtilsCut, PlaneOnACubieBoundaryRemovesTheInsideAndCutsNothing) {
  const auto Puzzle = MakeCube(3);
  // The layers along x are -1.5 to -0.5, -0.5 to 0.5 and 0.5 to 1.5, so the plane at 0.5 only
  // touches faces. The two layers on its inner side go, 18 of 27 cubies, and nine stay.
  TPuzzleUtils::CutByPlane(*Puzzle, MakePlane({1, 0, 0}, 0.5), kCubeBack, 0);
  ASSERT_EQ(Puzzle->FParts.size(), 9u);
  for (const auto& Part : Puzzle->FParts) {
    // Still six faces: a part that merely touches the plane must not gain a cap or lose a side.
    EXPECT_EQ(Part->GetFaceCount(), 6);
    EXPECT_NEAR(Extent(*Part, 0).first, 0.5, 1e-12);
    EXPECT_NEAR(Extent(*Part, 0).second, 1.5, 1e-12);
  }
}

TEST(PuzzleUtilsCut, PlaneThroughALayerKeepsTheOuterSlicesWithACap) {
  const auto Puzzle = MakeCube(3);
  // At 1.2 the plane runs through the outer layer, which spans 0.5 to 1.5. The other two layers
  // vanish whole and each of the nine outer cubies shrinks to a slice 0.3 thick.
  TPuzzleUtils::CutByPlane(*Puzzle, MakePlane({1, 0, 0}, 1.2), kCubeBack, 0);
  ASSERT_EQ(Puzzle->FParts.size(), 9u);
  for (const auto& Part : Puzzle->FParts) {
    EXPECT_NEAR(Extent(*Part, 0).first, 1.2, 1e-12);
    EXPECT_NEAR(Extent(*Part, 0).second, 1.5, 1e-12);
    // The cap looks into the side that was cut away.
    const auto Caps = FacesLooking(*Part, {-1, 0, 0});
    ASSERT_EQ(Caps.size(), 1u);
    EXPECT_EQ(Caps[0]->Color, kCubeBack);
  }
}

TEST(PuzzleUtilsCut, HiddenPartsAreLeftAlone) {
  TPuzzleBase Puzzle;
  Puzzle.FParts.push_back(MakeCubie({0, 0, 0}, 2));
  Puzzle.FParts.push_back(MakeCubie({-3, 0, 0}, 2));
  Puzzle.FParts[0]->SetVisible(false);
  Puzzle.FParts[1]->SetVisible(false);
  // If the parts were visible, x = 0 would halve the first one (-1 to 1) and remove the second one
  // (-4 to -2) entirely. So an unchanged count and extent cover both effects of a cut.
  TPuzzleUtils::CutByPlane(Puzzle, MakePlane({1, 0, 0}, 0), -1, 0);
  ASSERT_EQ(Puzzle.FParts.size(), 2u);
  EXPECT_EQ(Extent(*Puzzle.FParts[0], 0), std::make_pair(TReal(-1), TReal(1)));
}

TEST(PuzzleUtilsSplit, SplitsACubeIntoInsideThenOutsideHalfAtItsPlace) {
  TPuzzleBase Puzzle;
  Puzzle.FParts.push_back(MakeCubie({5, 5, 0}, 2));  // not crossed
  Puzzle.FParts.push_back(MakeCubie({0, 0, 0}, 2, kCubeColors));
  Puzzle.FParts.push_back(MakeCubie({0, -5, 0}, 2));
  Puzzle.FParts.back()->SetVisible(false);  // crossed, but hidden
  // These two sides are parallel to the plane, so each ends up whole on one half: texture 4 on the
  // inside, 5 on the outside.
  Puzzle.FParts[1]->GetFace(sXMinus)->TextureId = 4;
  Puzzle.FParts[1]->GetFace(sXPlus)->TextureId = 5;
  const TPart* Untouched = Puzzle.FParts[0].get();

  // Colours and edge masks are both given outside first, then inside: the outer half's cap gets
  // kCubeUp with mask 5, the inner half's cap gets kCubeDown with mask 0.
  TPuzzleUtils::SplitByPlane(Puzzle, MakePlane({1, 0, 0}, 0), kCubeUp, kCubeDown, 5, 0);

  // One of three parts became two. The halves take index 1 and 2, which pushes the hidden part
  // from index 2 to 3.
  ASSERT_EQ(Puzzle.FParts.size(), 4u);
  EXPECT_EQ(Puzzle.FParts[0].get(), Untouched);
  const TPart& Inside = *Puzzle.FParts[1];
  const TPart& Outside = *Puzzle.FParts[2];
  EXPECT_EQ(Extent(Inside, 0), std::make_pair(TReal(-1), TReal(0)));
  EXPECT_EQ(Extent(Outside, 0), std::make_pair(TReal(0), TReal(1)));
  EXPECT_EQ(Extent(*Puzzle.FParts[3], 0), std::make_pair(TReal(-1), TReal(1)));

  const auto InsideCap = FacesLooking(Inside, {1, 0, 0});
  const auto OutsideCap = FacesLooking(Outside, {-1, 0, 0});
  ASSERT_EQ(InsideCap.size(), 1u);
  ASSERT_EQ(OutsideCap.size(), 1u);
  EXPECT_EQ(InsideCap[0]->Color, kCubeDown);
  EXPECT_TRUE(InsideCap[0]->AllEdgesVisible());
  EXPECT_EQ(OutsideCap[0]->Color, kCubeUp);
  EXPECT_FALSE(OutsideCap[0]->AllEdgesVisible());  // mask 5 hides two of its edges
  // The uncut sides keep colour and texture on both halves.
  EXPECT_EQ(FacesLooking(Inside, {-1, 0, 0})[0]->Color, kCubeLeft);
  EXPECT_EQ(FacesLooking(Inside, {-1, 0, 0})[0]->TextureId, 4);
  EXPECT_EQ(FacesLooking(Outside, {1, 0, 0})[0]->TextureId, 5);
}

TEST(PuzzleUtilsSplit, SplitByAxesCutsAnUncutCubeInto27Cubies) {
  TPuzzleBase Puzzle;
  Puzzle.FParts.push_back(MakeCubie({0, 0, 0}, 3, kCubeColors));
  AddCubeAxes(Puzzle, 3);
  // Each axis has to divide the cube, which spans -1.5 to 1.5, into three layers, giving 3 * 3 * 3
  // = 27 parts.
  TPuzzleUtils::SplitByAxes(Puzzle);
  ASSERT_EQ(Puzzle.FParts.size(), 27u);
  // Every sticker of the six sides is cut into nine; the new inner faces stay uncoloured.
  EXPECT_EQ(TPuzzleUtils::GetColoredFacesCount(Puzzle), 54);
  for (int p = 0; p < 27; ++p)
    for (int a = 0; a < 3; ++a) {
      // The axis comes first, then the part. Equal ends mean that the part lies within a single
      // layer; a missed cut would leave a part spanning several.
      const auto Range = Puzzle.GetPartPosition(a, p);
      EXPECT_EQ(Range.iFrom, Range.iTo) << "part " << p << " axis " << a;
    }
  // Only the core cubie has no side on the surface, so it alone is gray and 27 becomes 26.
  TPuzzleUtils::RemoveGrayParts(Puzzle);
  EXPECT_EQ(Puzzle.FParts.size(), 26u);
}

TEST(PuzzleUtilsCombine, TheGluedPartTakesThePlaceOfTheFirst) {
  // Parts A, X, B in this order; A and B touch along their uncoloured faces at x = 0.5.
  struct TCase {
    bool FirstIsA;
    int ExpectedPosition;
  };
  // Both cases glue the same pair and differ only in which part is passed first. With A first the
  // result stays at index 0. With B first it takes B's place, which slides from index 2 to 1 once
  // A is gone from the front.
  for (const TCase& Case : {TCase{true, 0}, TCase{false, 1}}) {
    TPuzzleBase Puzzle;
    // Colours are listed as x+, x-, y+, y-, z+, z-, and -1 means uncoloured. A is therefore bare
    // on x+ and B on x-, the two sides that meet.
    Puzzle.FParts.push_back(MakeCubie({0, 0, 0}, 1, {-1, kCubeLeft, kCubeUp, kCubeDown, kCubeFront, kCubeBack}));
    Puzzle.FParts.push_back(MakeCubie({0, 9, 0}));
    Puzzle.FParts.push_back(MakeCubie({1, 0, 0}, 1, {kCubeRight, -1, kCubeUp, kCubeDown, kCubeFront, kCubeBack}));
    TPart* A = Puzzle.FParts[0].get();
    TPart* B = Puzzle.FParts[2].get();
    // Taken before the call because the indexes shift. Only X is looked up by pointer afterwards,
    // since A and B become one part.
    TPart* X = Puzzle.FParts[1].get();
    ASSERT_TRUE(Case.FirstIsA ? TPuzzleUtils::CombineParts(Puzzle, A, B) : TPuzzleUtils::CombineParts(Puzzle, B, A));
    ASSERT_EQ(Puzzle.FParts.size(), 2u);
    // With two parts left at index 0 and 1, X is at whichever the glued part does not occupy.
    EXPECT_EQ(Puzzle.FParts[1 - Case.ExpectedPosition].get(), X);
    const TPart& Combined = *Puzzle.FParts[Case.ExpectedPosition];
    EXPECT_EQ(Extent(Combined, 0), std::make_pair(TReal(-0.5), TReal(1.5)));
    EXPECT_EQ(FacesLooking(Combined, {0, 1, 0}).size(), 1u) << "the upper sides are merged across the seam";
  }
}

TEST(PuzzleUtilsCombine, RefusedCombinationsLeaveThePuzzleUnchanged) {
  TPuzzleBase Puzzle;
  Puzzle.FParts.push_back(MakeCubie({0, 0, 0}, 1, kCubeColors));  // touches the next along coloured faces
  Puzzle.FParts.push_back(MakeCubie({1, 0, 0}, 1, kCubeColors));
  Puzzle.FParts.push_back(MakeCubie({0, 1, 0}));
  const auto Stranger = MakeCubie({0, 2, 0});
  TPart* First = Puzzle.FParts[0].get();
  TPart* Gray = Puzzle.FParts[2].get();

  // Each call is refused for a different reason: a coloured seam, a part paired with itself, a
  // part that is not in this puzzle, and a null pointer.
  EXPECT_FALSE(TPuzzleUtils::CombineParts(Puzzle, First, Puzzle.FParts[1].get()));
  EXPECT_FALSE(TPuzzleUtils::CombineParts(Puzzle, Gray, Gray));
  EXPECT_FALSE(TPuzzleUtils::CombineParts(Puzzle, Gray, Stranger.get()));
  EXPECT_FALSE(TPuzzleUtils::CombineParts(Puzzle, nullptr, Gray));
  ASSERT_EQ(Puzzle.FParts.size(), 3u);
  EXPECT_EQ(Puzzle.FParts[0].get(), First);
  EXPECT_EQ(Puzzle.FParts[2].get(), Gray);
}

TEST(PuzzleUtilsRemove, RemoveGrayPartsKeepsColouredAndHiddenParts) {
  TPuzzleBase Puzzle;
  Puzzle.FParts.push_back(MakeCubie({0, 0, 0}));  // gray: removed
  Puzzle.FParts.push_back(MakeCubie({2, 0, 0}, 1, {kCubeRight, -1, -1, -1, -1, -1}));
  Puzzle.FParts.push_back(MakeCubie({4, 0, 0}));  // gray but hidden: kept
  Puzzle.FParts.push_back(MakeCubie({6, 0, 0}, 1, {-1, -1, -1, -1, kCubeFront, -1}));
  Puzzle.FParts.push_back(MakeCubie({8, 0, 0}));  // gray: removed
  Puzzle.FParts[2]->SetVisible(false);
  Puzzle.FParts[3]->GetFace(sZPlus)->IsStickerVisible = false;  // a hidden sticker still has a colour
  // Remembers addresses rather than indexes: the survivors move down to 0, 1 and 2, but must be
  // the same objects in their old order.
  const std::vector<const TPart*> Kept = {Puzzle.FParts[1].get(), Puzzle.FParts[2].get(), Puzzle.FParts[3].get()};

  TPuzzleUtils::RemoveGrayParts(Puzzle);

  ASSERT_EQ(Puzzle.FParts.size(), Kept.size());
  for (size_t i = 0; i < Kept.size(); ++i) EXPECT_EQ(Puzzle.FParts[i].get(), Kept[i]) << "part " << i;
}

TEST(PuzzleUtilsVisibility, SetInvertAndShowOnePart) {
  TPuzzleBase Puzzle;
  for (int i = 0; i < 3; ++i) Puzzle.FParts.push_back(MakeCubie({2.0L * i, 0, 0}));
  // A mixed start shows that inverting flips each part on its own instead of giving them all one
  // value.
  Puzzle.FParts[1]->SetVisible(false);

  TPuzzleUtils::InvertVisibility(Puzzle);
  EXPECT_EQ(Visibilities(Puzzle), (std::vector<bool>{false, true, false}));
  TPuzzleUtils::SetAllInvisible(Puzzle);
  EXPECT_EQ(Visibilities(Puzzle), (std::vector<bool>{false, false, false}));
  // The numbers just outside the valid range 0 to 2 are ignored without changing any part.
  for (int PartNo : {-1, 3}) TPuzzleUtils::SetPartVisible(Puzzle, PartNo);
  EXPECT_EQ(Visibilities(Puzzle), (std::vector<bool>{false, false, false}));
  TPuzzleUtils::SetPartVisible(Puzzle, 2);
  EXPECT_EQ(Visibilities(Puzzle), (std::vector<bool>{false, false, true}));
  TPuzzleUtils::SetAllVisible(Puzzle);
  EXPECT_EQ(Visibilities(Puzzle), (std::vector<bool>{true, true, true}));
}

TEST(PuzzleUtilsPicking, PartAndNearestFaceByPoint) {
  TPuzzleBase Puzzle;
  Puzzle.FParts.push_back(MakeCubie({0, 0, 0}, 2));
  Puzzle.FParts.push_back(MakeCubie({0, 0, 0}, 4));  // encloses the first
  Puzzle.FParts.push_back(MakeCubie({10, 0, 0}, 2));
  Puzzle.FParts[2]->SetVisible(false);

  // The first part reaches from -1 to 1 and the second from -2 to 2. The point at 0.9 is in both
  // and yields the first; 1.9 is only in the second.
  EXPECT_EQ(TPuzzleUtils::GetVisiblePartContaining(Puzzle, {0.9L, 0, 0}), Puzzle.FParts[0].get());
  EXPECT_EQ(TPuzzleUtils::GetVisiblePartContaining(Puzzle, {1.9L, 0, 0}), Puzzle.FParts[1].get());
  // Within the inner part, x+ is 0.1 away and z+ is 0.8 away. In the next check y = -1.8 is
  // outside the inner part and 0.2 from the y- side of the outer one.
  EXPECT_EQ(TPuzzleUtils::GetNearestVisibleFace(Puzzle, {0.9L, 0, 0.2L}), Puzzle.FParts[0]->GetFace(sXPlus));
  EXPECT_EQ(TPuzzleUtils::GetNearestVisibleFace(Puzzle, {0, -1.8L, 0}), Puzzle.FParts[1]->GetFace(sYMinus));

  Puzzle.FParts[0]->SetVisible(false);
  EXPECT_EQ(TPuzzleUtils::GetVisiblePartContaining(Puzzle, {0.9L, 0, 0}), Puzzle.FParts[1].get());
  // Inside the hidden part only.
  EXPECT_EQ(TPuzzleUtils::GetVisiblePartContaining(Puzzle, {10, 0, 0}), nullptr);
  // No visible part contains the point, so the answer is null and not the closest face of some
  // part elsewhere.
  EXPECT_EQ(TPuzzleUtils::GetNearestVisibleFace(Puzzle, {10, 0, 0}), nullptr);
}

TEST(PuzzleUtilsTexture, SideHasTextureLooksAlongOrAgainstTheAxis) {
  TPuzzleBase Puzzle;
  // Needed first, because the queries below name a direction by axis number.
  AddCubeAxes(Puzzle, 3);
  Puzzle.FParts.push_back(MakeCubie({0, 0, 0}));
  Puzzle.FParts.push_back(MakeCubie({3, 0, 0}));
  Puzzle.FParts[0]->GetFace(sXPlus)->TextureId = 1;
  Puzzle.FParts[1]->GetFace(sZMinus)->TextureId = 2;
  Puzzle.FParts[1]->SetVisible(false);

  struct TCase {
    int AxisNo;
    bool Dir;
    int32_t TextureId;
    bool Expected;
  };
  const TCase Cases[] = {
      {0, true, 1, true},    // x+ face looks along axis 0
      {0, false, 1, false},  // nothing with texture 1 looks against it
      {1, true, 1, false},   // nor along another axis
      {0, true, 3, false},   // no such texture
      {2, false, 2, false},  // only on a hidden part
      {7, true, 1, false},   // no such axis
  };
  for (const TCase& Case : Cases)
    EXPECT_EQ(TPuzzleUtils::SideHasTexture(Puzzle, Case.AxisNo, Case.Dir, Case.TextureId), Case.Expected)
        << "axis " << Case.AxisNo << " dir " << Case.Dir << " texture " << Case.TextureId;
  // Repeats the query that failed in the table with only the visibility changed. The z- face looks
  // against axis 2, hence the false direction.
  Puzzle.FParts[1]->SetVisible(true);
  EXPECT_TRUE(TPuzzleUtils::SideHasTexture(Puzzle, 2, false, 2));
}
