// Solved checks: every rule on solved and turned cubes, the sticker tests the rules are made
// of, and how hidden stickers and stickers with hidden edges take part.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "model/uPuzzleUtils.h"
#include "model/uSolvedChecker.h"
#include "test_puzzleutils_shapes.h"

using namespace shapes;

namespace {

bool IsSolved(TPuzzle& Puzzle, TCheckSolvedProc Rule) {
  Puzzle.SetCheckSolvedProc(Rule);
  return TSolvedChecker(&Puzzle).IsSolved();
}

void SaveSolvedState(TPuzzle& Puzzle) {
  auto State = std::make_unique<TSolvedState>();
  State->CalcFromPuzzle(Puzzle);
  Puzzle.SolvedStates().Add(std::move(State));
}

void ReplaceColor(TPuzzleBase& Puzzle, TColor From, TColor To) {
  for (const auto& Part : Puzzle.FParts)
    for (const auto& Face : Part->Faces())
      if (Face->Color == From) Face->Color = To;
}

// The part lying in layer Layers[a] of every axis a.
TPart* PartAt(const TPuzzleBase& Puzzle, std::array<int, 3> Layers) {
  for (int p = 0; p < static_cast<int>(Puzzle.FParts.size()); ++p) {
    bool InPlace = true;
    for (int a = 0; a < 3; ++a) {
      const TPartPosition Range = Puzzle.GetPartPosition(a, p);
      InPlace = InPlace && Range.iFrom == Layers[a] && Range.iTo == Layers[a];
    }
    if (InPlace) return Puzzle.FParts[p].get();
  }
  return nullptr;
}

// The coloured face looking along Normal of the part at Layers.
TFace* FindSticker(const TPuzzleBase& Puzzle, const TVector& Normal, std::array<int, 3> Layers) {
  const TPart* Part = PartAt(Puzzle, Layers);
  if (!Part) return nullptr;
  for (const auto& Face : Part->Faces())
    if (Face->Color != -1 && Face->GetNorm().IsNear(Normal)) return Face.get();
  return nullptr;
}

// Recolours every sticker of a cube by its position on its side: a sticker on the side across
// axis a, on a part in layers P of the three axes, gets Colors(P[(a + 1) % 3], P[(a + 2) % 3]).
template <class TColorOf>
void PaintSides(TPuzzleBase& Puzzle, TColorOf Colors) {
  for (int p = 0; p < static_cast<int>(Puzzle.FParts.size()); ++p) {
    std::array<int, 3> P{};
    for (int a = 0; a < 3; ++a) P[a] = Puzzle.GetPartPosition(a, p).iFrom;
    for (const auto& Face : Puzzle.FParts[p]->Faces()) {
      if (Face->Color == -1) continue;
      const TVector N = Face->GetNorm();
      for (int a = 0; a < 3; ++a)
        if (std::fabs(N.FData[a]) > 0.5L) Face->Color = Colors(P[(a + 1) % 3], P[(a + 2) % 3]);
    }
  }
}

// A 4×4 Latin square whose two diagonals hold four different entries as well.
constexpr int kDiagonalLatin[4][4] = {{0, 1, 2, 3}, {2, 3, 0, 1}, {3, 2, 1, 0}, {1, 0, 3, 2}};
constexpr TColor kPalette[16] = {0x000001, 0x000002, 0x000003, 0x000004, 0x000005, 0x000006, 0x000007, 0x000008,
                                 0x000009, 0x00000A, 0x00000B, 0x00000C, 0x00000D, 0x00000E, 0x00000F, 0x000010};

void QuarterTurn(TPuzzle& Puzzle, int AxisNo, int LayerNo) {
  ASSERT_TRUE(Puzzle.RotateLayer(AxisNo, LayerNo, kPi / 2, false));
}

struct TRuleCase {
  TCheckSolvedProc Rule;
  bool Solved;  // on the puzzle as built
  bool Turned;  // after a quarter turn of an outer layer
};

void ExpectRules(TPuzzle& Puzzle, const std::vector<TRuleCase>& Cases, int AxisNo, int LayerNo) {
  for (const TRuleCase& Case : Cases)
    EXPECT_EQ(IsSolved(Puzzle, Case.Rule), Case.Solved) << "solved, rule " << CheckSolvedProcKeyword(Case.Rule);
  QuarterTurn(Puzzle, AxisNo, LayerNo);
  for (const TRuleCase& Case : Cases)
    EXPECT_EQ(IsSolved(Puzzle, Case.Rule), Case.Turned) << "turned, rule " << CheckSolvedProcKeyword(Case.Rule);
}

}  // namespace

TEST(SolvedRules, EveryRuleOnAStandardCube) {
  const auto Puzzle = MakeCube(3);
  Puzzle->SolvedStates().UniquePlanes = 6;
  SaveSolvedState(*Puzzle);
  ExpectRules(*Puzzle,
              {
                  {cspEachColorHasSameDirection, true, false},
                  {cspEachColorHasSameOrOppositeDirection, true, false},
                  {cspCountUniquePlanes, true, true},  // every sticker stays in one of the six outer planes
                  {cspEachFaceConsistsOfDifferentColors, false, false},
                  {cspEachRowColDiagConsistsOfDifferentColors, false, false},
                  {cspCheckSavedStates, true, false},
                  {cspEachPlaneHasOneColor, true, false},
                  {cspEachColorHasSameDirectionOrCountUniquePlanes, true, true},
                  {cspAdjoiningFacesHaveSameColors, true, false},
                  {cspEachRowColConsistsOfDifferentColors, false, false},
              },
              0, 2);
  EXPECT_EQ(TPuzzleUtils::CountUniquePlanes(*Puzzle), 6);
}

TEST(SolvedRules, OppositeSidesOfOneColourNeedTheOppositeRule) {
  const auto Puzzle = MakeCube(3);
  ReplaceColor(*Puzzle, kCubeLeft, kCubeRight);
  ReplaceColor(*Puzzle, kCubeDown, kCubeUp);
  ReplaceColor(*Puzzle, kCubeBack, kCubeFront);
  ExpectRules(*Puzzle,
              {
                  {cspEachColorHasSameDirection, false, false},
                  {cspEachColorHasSameOrOppositeDirection, true, false},
              },
              1, 0);
}

TEST(SolvedRules, DifferentColoursInEveryRowAndColumn) {
  // Sixteen colours on every side of a 4×4×4 cube: no side repeats a colour. A quarter turn
  // brings a column of another side in, which repeats colours of the side it comes to.
  const auto Distinct = MakeCube(4);
  PaintSides(*Distinct, [](int u, int v) { return kPalette[4 * u + v]; });
  ExpectRules(*Distinct,
              {
                  {cspEachFaceConsistsOfDifferentColors, true, false},
                  {cspEachRowColConsistsOfDifferentColors, true, false},
                  {cspEachRowColDiagConsistsOfDifferentColors, true, false},
              },
              0, 0);

  // Four colours on every side, each once in every row, column and diagonal.
  const auto Latin = MakeCube(4);
  PaintSides(*Latin, [](int u, int v) { return kPalette[kDiagonalLatin[u][v]]; });
  ExpectRules(*Latin,
              {
                  {cspEachFaceConsistsOfDifferentColors, false, false},
                  {cspEachRowColConsistsOfDifferentColors, true, false},
                  {cspEachRowColDiagConsistsOfDifferentColors, true, false},
              },
              0, 0);
}

TEST(SolvedRules, RowColumnAndDiagonalPairs) {
  // One pair of equal colours on the +z side of an otherwise sixteen-colour cube, at grid
  // positions (layer on axis 0, layer on axis 1).
  struct TCase {
    std::array<int, 2> First, Second;
    bool RowCol, RowColDiag;
  };
  const TCase Cases[] = {
      {{0, 3}, {3, 0}, true, false},    // anti-diagonal
      {{0, 0}, {2, 2}, true, false},    // main diagonal
      {{1, 2}, {2, 1}, true, false},    // anti-diagonal as well
      {{0, 1}, {2, 3}, true, true},     // on no common line
      {{0, 1}, {0, 2}, false, false},   // one column
      {{1, 3}, {2, 3}, false, false},   // one row
  };
  for (const TCase& Case : Cases) {
    const auto Puzzle = MakeCube(4);
    PaintSides(*Puzzle, [](int u, int v) { return kPalette[4 * u + v]; });
    TFace* First = FindSticker(*Puzzle, {0, 0, 1}, {Case.First[0], Case.First[1], 3});
    const TFace* Second = FindSticker(*Puzzle, {0, 0, 1}, {Case.Second[0], Case.Second[1], 3});
    ASSERT_TRUE(First && Second);
    First->Color = Second->Color;
    const auto Name = testing::PrintToString(Case.First) + " " + testing::PrintToString(Case.Second);
    EXPECT_EQ(IsSolved(*Puzzle, cspEachRowColConsistsOfDifferentColors), Case.RowCol) << Name;
    EXPECT_EQ(IsSolved(*Puzzle, cspEachRowColDiagConsistsOfDifferentColors), Case.RowColDiag) << Name;
    EXPECT_FALSE(IsSolved(*Puzzle, cspEachFaceConsistsOfDifferentColors)) << Name;
  }
}

TEST(SolvedRules, UnsetPlaneCountIsNeverMet) {
  TPuzzle Empty;
  EXPECT_EQ(TPuzzleUtils::CountUniquePlanes(Empty), 0);
  EXPECT_FALSE(IsSolved(Empty, cspCountUniquePlanes));

  const auto Puzzle = MakeCube(3);
  QuarterTurn(*Puzzle, 2, 0);
  EXPECT_FALSE(IsSolved(*Puzzle, cspCountUniquePlanes));
  EXPECT_FALSE(IsSolved(*Puzzle, cspEachColorHasSameDirectionOrCountUniquePlanes));
  Puzzle->SolvedStates().UniquePlanes = 7;
  EXPECT_FALSE(IsSolved(*Puzzle, cspCountUniquePlanes));
}

TEST(SolvedRules, CheckerWithoutPuzzleIsNotSolved) {
  TSolvedChecker Checker;
  EXPECT_FALSE(Checker.IsSolved());
  const auto Puzzle = MakeCube(2);
  Checker.SetPuzzle(Puzzle.get());
  EXPECT_TRUE(Checker.IsSolved());
}

TEST(SolvedStickers, HiddenStickersKeepTheirDirection) {
  // An up sticker painted in a colour and hidden: it spoils that colour's direction when the
  // colour is shown elsewhere, and counts for nothing when it is not.
  struct TCase {
    TColor Paint;
    bool Solved;
  };
  for (const TCase& Case : {TCase{kCubeRight, false}, TCase{0x123456, true}}) {
    const auto Puzzle = MakeCube(3);
    TFace* Sticker = FindSticker(*Puzzle, {0, 1, 0}, {1, 2, 1});
    ASSERT_TRUE(Sticker);
    Sticker->Color = Case.Paint;
    Sticker->IsStickerVisible = false;
    EXPECT_EQ(IsSolved(*Puzzle, cspEachColorHasSameDirection), Case.Solved) << Case.Paint;
  }
}

TEST(SolvedStickers, StickersWithAHiddenEdgeAreLeftOut) {
  for (const bool HideEdge : {false, true}) {
    // A red sticker among the white ones: wrong, unless it is only a piece of a larger sticker.
    const auto Puzzle = MakeCube(3);
    TFace* Sticker = FindSticker(*Puzzle, {0, 1, 0}, {0, 2, 1});
    ASSERT_TRUE(Sticker);
    Sticker->Color = kCubeRight;
    Sticker->SetEdgeVisibility(0, !HideEdge);
    for (const TCheckSolvedProc Rule : {cspEachColorHasSameDirection, cspEachColorHasSameOrOppositeDirection,
                                        cspEachPlaneHasOneColor})
      EXPECT_EQ(IsSolved(*Puzzle, Rule), HideEdge) << CheckSolvedProcKeyword(Rule) << " hidden edge " << HideEdge;

    // A white tile floating above the cube adds a seventh sticker plane, unless it is a piece.
    Puzzle->FParts.push_back(MakeCubie({0, 3, 0}, 1, {-1, -1, kCubeUp, -1, -1, -1}));
    Puzzle->FParts.back()->GetFace(sYPlus)->SetEdgeVisibility(2, !HideEdge);
    EXPECT_EQ(TPuzzleUtils::CountUniquePlanes(*Puzzle), HideEdge ? 6 : 7);
  }
}

TEST(SolvedStickers, ColouredFacesAndTheirColours) {
  const auto Puzzle = MakeCube(3);
  std::vector<TFace*> Faces;
  TPuzzleUtils::GetColoredFaces(*Puzzle, Faces);
  EXPECT_EQ(Faces.size(), 54u);
  EXPECT_EQ(TPuzzleUtils::GetColoredFacesCount(*Puzzle), 54);

  // A hidden sticker is counted but is not a coloured face; a face that is not filled (-2) is a
  // coloured face but is not counted; a hidden part's faces are neither.
  FindSticker(*Puzzle, {-1, 0, 0}, {0, 0, 0})->IsStickerVisible = false;
  FindSticker(*Puzzle, {-1, 0, 0}, {0, 0, 1})->Color = -2;
  PartAt(*Puzzle, {2, 2, 2})->SetVisible(false);
  Faces.clear();
  TPuzzleUtils::GetColoredFaces(*Puzzle, Faces);
  EXPECT_EQ(Faces.size(), 50u);
  EXPECT_EQ(TPuzzleUtils::GetColoredFacesCount(*Puzzle), 50);
}

TEST(SolvedStickers, UniqueColoursInOrderOfFirstAppearance) {
  TPuzzle Puzzle;
  Puzzle.FParts.push_back(MakeCubie({0, 0, 0}, 1, {kCubeUp, kCubeRight, -1, -1, -1, -1}));
  Puzzle.FParts.push_back(MakeCubie({2, 0, 0}, 1, {kCubeRight, kCubeFront, kCubeBack, -1, -1, kCubeDown}));
  Puzzle.FParts.push_back(MakeCubie({4, 0, 0}, 1, {kCubeLeft, -1, -1, -1, -1, -1}));
  Puzzle.FParts[1]->GetFace(sXMinus)->SetEdgeVisibility(1, false);  // kCubeFront on a piece only
  Puzzle.FParts[1]->GetFace(sYPlus)->IsStickerVisible = false;      // kCubeBack hidden
  Puzzle.FParts[2]->SetVisible(false);                              // kCubeLeft on a hidden part

  std::vector<TColor> All, Whole;
  TPuzzleUtils::ListUniqueColors(Puzzle, All, false);
  TPuzzleUtils::ListUniqueColors(Puzzle, Whole, true);
  EXPECT_EQ(All, (std::vector<TColor>{kCubeUp, kCubeRight, kCubeFront, kCubeDown}));
  EXPECT_EQ(Whole, (std::vector<TColor>{kCubeUp, kCubeRight, kCubeDown}));
}

TEST(SolvedStickers, AdjoiningStickersOfDifferentPartsMustAgree) {
  // Two tiles side by side share the edge x = 0.5 of their upper stickers.
  struct TCase {
    TColor Second;
    bool SecondShown;
    bool Expected;
  };
  const TCase Cases[] = {{kCubeUp, true, true}, {kCubeRight, true, false}, {kCubeRight, false, true}};
  for (const TCase& Case : Cases) {
    TPuzzle Puzzle;
    Puzzle.FParts.push_back(MakeCubie({0, 0, 0}, 1, {-1, -1, kCubeUp, -1, -1, -1}));
    Puzzle.FParts.push_back(MakeCubie({1, 0, 0}, 1, {-1, -1, Case.Second, -1, -1, -1}));
    Puzzle.FParts[1]->GetFace(sYPlus)->IsStickerVisible = Case.SecondShown;
    EXPECT_EQ(TPuzzleUtils::CheckAdjoiningFacesHaveSameColors(Puzzle), Case.Expected)
        << Case.Second << " shown " << Case.SecondShown;
  }
}
