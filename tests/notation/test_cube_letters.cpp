// The cube letters on the shipped cubes: which documents count as cubes, that U, F and R sit
// where the start view shows them and turn clockwise as seen from there, and a table of
// sequences whose effects on the 3x3x3 and 4x4x4 are known.
#include <gtest/gtest.h>

#include <cmath>

#include "NotationFixtures.h"
#include "notation/uCubeLetters.h"
#include "notation/uNotationParser.h"
#include "notation/uNotationTurns.h"
#include "notation/uStartView.h"
#include "support/PuzzleFixtures.h"

namespace {

const TMoveName& NameOf(const TNotation& Notation, const std::string& Text) {
  for (const TMoveName& Name : Notation.Names())
    if (Name.Text == Text) return Name;
  throw EQuorvexError("no name " + Text);
}

// The model direction a face letter's end points to.
TVector FaceDirection(const TNotedPuzzle& Noted, const std::string& Letter) {
  const TMoveName& Name = NameOf(Noted.Notation, Letter);
  return Noted.Puzzle->FAxes[Name.AxisNo]->Line.NormVector.Norm() * static_cast<TReal>(Name.End);
}

std::vector<TVector> AfterMoves(const std::string& File, const std::string& Sequence) {
  TNotedPuzzle Noted = LoadNoted(ShippedFile(File));
  const TMoveSequence Moves = ParseMoves(Sequence, Noted.Notation);
  EXPECT_EQ(static_cast<int64_t>(ApplyMoves(*Noted.Puzzle, Moves)), FlatLength(Moves)) << File << ": " << Sequence;
  return AllVertices(*Noted.Puzzle);
}

}  // namespace

TEST(CubeLetters, ACubeIsKnownByItsAxes) {
  const std::pair<const char*, bool> Cases[] = {
      {"Cubes/cube2.xml", true},           {"Cubes/cube7.xml", true},
      {"Cuboids/cuboid223.xml", true},     // quarter turns on one axis, half turns on two
      {"Shape mods/fisher.xml", true},     // the cube's axes, whatever the shape
      {"Special/kcube.xml", true},         // a special class with cube axes
      {"Other shapes/skewb.xml", false},   // a cube's shape, four axes
      {"Other shapes/megaminx.xml", false},
      {"Special/crazy332.xml", false},     // a fourth axis
      {"Special/square1.xml", false},
  };
  for (const auto& [File, Cube] : Cases) {
    const TNotedPuzzle Noted = LoadNoted(ShippedFile(File));
    EXPECT_EQ(IsCubeAxes(*Noted.Puzzle), Cube) << File;
    EXPECT_EQ(Noted.Notation.IsCube(), Cube) << File;
  }
  // Three perpendicular axes are not enough: an axis turning in thirds is no cube's.
  auto Cube = MakeCube(3);
  EXPECT_TRUE(IsCubeAxes(*Cube));
  for (const auto& Layer : Cube->FAxes[2]->Layers) Layer->SetTurningAngle(2 * kPi / 3);
  EXPECT_FALSE(IsCubeAxes(*Cube));
}

TEST(CubeLetters, FacesSitWhereTheStartViewShowsThem) {
  for (const char* File : {"Cubes/cube3.xml", "Shape mods/fisher.xml", "Cuboids/cuboid234.xml"}) {
    const TNotedPuzzle Noted = LoadNoted(ShippedFile(File));
    auto OnScreen = [&](const char* Letter) { return ViewDirection(StartViewMatrix(), FaceDirection(Noted, Letter)); };
    // U points up more than any other face, F of the rest towards the viewer more than any
    // other; R is on the right.
    for (const char* Other : {"D", "F", "B", "R", "L"})
      EXPECT_GT(OnScreen("U").ScalarMult(kViewUp), OnScreen(Other).ScalarMult(kViewUp)) << File << " " << Other;
    for (const char* Other : {"B", "R", "L"})
      EXPECT_GT(OnScreen("F").ScalarMult(kViewToward), OnScreen(Other).ScalarMult(kViewToward)) << File << " " << Other;
    EXPECT_GT(OnScreen("R").ScalarMult(kViewRight), 0) << File;
    for (const auto& [A, B] : {std::pair{"R", "L"}, std::pair{"U", "D"}, std::pair{"F", "B"}})
      EXPECT_TRUE(FaceDirection(Noted, A).IsNearOpposite(FaceDirection(Noted, B))) << File << " " << A;
  }
}

TEST(CubeLetters, TurnsGoClockwiseSeenFromTheirFace) {
  // Each move carries the direction of one face to that of another, as on a cube in the hand.
  struct TCase {
    const char* Move;
    const char* From;
    const char* To;
  };
  const TCase Cases[] = {
      {"R", "F", "U"}, {"L", "U", "F"}, {"U", "F", "L"}, {"D", "F", "R"}, {"F", "U", "R"}, {"B", "U", "L"},
      {"M", "U", "F"}, {"E", "F", "R"}, {"S", "U", "R"}, {"x", "F", "U"}, {"y", "F", "L"}, {"z", "U", "R"},
      {"R'", "U", "F"}, {"U2", "F", "B"},
  };
  TNotedPuzzle Noted = LoadNoted(ShippedFile("Cubes/cube3.xml"));
  for (const TCase& C : Cases) {
    const TMoveSequence Moves = ParseMoves(C.Move, Noted.Notation);
    const std::optional<TNotationTurn> Turn = ResolveMove(*Noted.Puzzle, Moves[0].Move);
    ASSERT_TRUE(Turn) << C.Move;
    const T4x4Matrix M = Noted.Puzzle->FAxes[Turn->AxisNo]->GetRotateMatrix(Turn->Angle);
    EXPECT_TRUE(ViewDirection(M, FaceDirection(Noted, C.From)).IsNear(FaceDirection(Noted, C.To))) << C.Move;
  }
}

TEST(CubeLetters, SequencesHaveTheirKnownEffects) {
  struct TCase {
    const char* File;
    const char* A;
    const char* B;
    bool Same;
  };
  const TCase Cases[] = {
      {"Cubes/cube3.xml", "(R U R' U')6", "", true},
      {"Cubes/cube3.xml", "(R U R' U')5", "", false},
      {"Cubes/cube3.xml", "(R2 U2)6", "", true},
      {"Cubes/cube3.xml", "(R2 U2)3", "", false},
      {"Cubes/cube3.xml", "M", "R L' x'", true},
      {"Cubes/cube3.xml", "M'", "R' L x", true},
      {"Cubes/cube3.xml", "E", "U D' y'", true},
      {"Cubes/cube3.xml", "S", "F' B z", true},
      {"Cubes/cube3.xml", "Rw", "R M'", true},
      {"Cubes/cube3.xml", "r U'", "Rw U'", true},
      {"Cubes/cube3.xml", "x", "R M' L'", true},
      {"Cubes/cube3.xml", "y", "U E' D'", true},
      {"Cubes/cube3.xml", "z", "F S B'", true},
      {"Cubes/cube3.xml", "2R", "M'", true},
      {"Cubes/cube3.xml", "R'", "R3", true},
      {"Cubes/cube3.xml", "R4", "", true},
      {"Cubes/cube3.xml", "R2", "R2'", true},
      {"Cubes/cube3.xml", "(R U F)2'", "F' U' R' F' U' R'", true},
      {"Cubes/cube3.xml", "R U", "U R", false},
      {"Cubes/cube3.xml", "A0+ 1-3A2+", "R y", true},
      {"Cubes/cube4.xml", "(R U R' U')6", "", true},
      {"Cubes/cube4.xml", "(R2 U2)6", "", true},
      {"Cubes/cube4.xml", "M", "R L' x'", true},
      {"Cubes/cube4.xml", "M", "2-3Lw", true},
      {"Cubes/cube4.xml", "Rw", "R 2R", true},
      {"Cubes/cube4.xml", "3Rw'", "R' 2R' 3R'", true},
      {"Cubes/cube4.xml", "2-3Rw2", "2R2 3R2", true},
      {"Cubes/cube4.xml", "r", "Rw", true},
      {"Cubes/cube4.xml", "4Rw", "x", true},
      {"Cubes/cube4.xml", "Rw2", "R2", false},
      {"Cubes/cube4.xml", "Uw Fw", "U 2U F 2F", true},
  };
  for (const TCase& C : Cases) {
    const TReal Difference = MaxDifference(AfterMoves(C.File, C.A), AfterMoves(C.File, C.B));
    if (C.Same)
      EXPECT_LT(Difference, 1e-6) << C.File << ": '" << C.A << "' against '" << C.B << "'";
    else
      EXPECT_GT(Difference, 1e-3) << C.File << ": '" << C.A << "' against '" << C.B << "'";
  }
}
