// The solver and the random-state scrambles: every solution takes its state back to solved, in
// the model and on the puzzle itself; a scramble reaches the position drawn; positions are drawn
// uniformly.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>

#include "AnalysisSupport.h"
#include "analysis/uPositions.h"
#include "analysis/uRandomState.h"
#include "analysis/uSolver.h"
#include "geometry/uUtils.h"
#include "model/uPuzzle.h"
#include "model/uSolvedChecker.h"

namespace {

// Puzzles small enough to solve in a test build; the benchmark solves every shipped one.
const std::vector<const char*> kSolved = {
    "Cubes/cube2.xml",          "Cubes/cube3.xml",        "Cubes/cube3-linked.xml", "Other shapes/pyraminx.xml",
    "Other shapes/skewb.xml",   "Other shapes/dino.xml",  "Cuboids/cuboid223.xml",  "Other shapes/skewbdiamond.xml",
};
constexpr int kStates = 3;

// The elements of the rotation group, by closing the rotations under composition.
std::vector<TPerm> RotationElements(const TPuzzleModel& Model) {
  std::vector<TPerm> Elements = {IdentityPerm(Model.Degree())};
  std::set<TPerm> Seen(Elements.begin(), Elements.end());
  for (size_t i = 0; i < Elements.size(); ++i)
    for (const TBasicTurn& T : Model.Turns) {
      if (!T.Rotation) continue;
      TPerm P = Compose(Elements[i], T.Perm);
      if (Seen.insert(P).second) Elements.push_back(P);
    }
  return Elements;
}

}  // namespace

TEST(Solver, EverySolutionSolvesInTheModelAndOnThePuzzle) {
  for (const char* File : kSolved) {
    SCOPED_TRACE(File);
    const TPuzzleModel Model = ShippedModel(File);
    const TSolver Solver(Model);
    const TStabChain Whole = WholeGroupChain(Model);
    // Solved means solved up to a turn of the whole puzzle.
    const TStabChain Rotations = RotationChain(Model);
    std::mt19937 Rng(2026);
    EXPECT_TRUE(Solver.Solve(IdentityPerm(Model.Degree())).empty());
    for (int k = 0; k < kStates; ++k) {
      // In the model: a uniform position, rotations and all.
      const TPerm State = RandomPosition(Whole, Rng);
      const TMoveList Moves = Solver.Solve(State);
      EXPECT_TRUE(Rotations.Contains(Compose(State, WordPerm(Model, Moves)))) << "state " << k;
      // Players want short solutions: the cube's are held to 200 moves.
      if (std::string(File) == "Cubes/cube3.xml") {
        EXPECT_LE(LayerMoveCount(Model, Moves), 200u);
      }
      // On the puzzle: random turns, the state read back, the solution made turn by turn.
      auto Puzzle = LoadShipped(File);
      for (int i = 0; i < 40; ++i) {
        const int32_t t = static_cast<int32_t>(Rng() % Model.Turns.size());
        if (!Model.Turns[t].Makeable) continue;
        ASSERT_TRUE(ApplyAnalysisMove(*Puzzle, Model, {t, 1}));
      }
      const std::optional<TPerm> Read = ReadState(Model, *Puzzle);
      ASSERT_TRUE(Read);
      for (const TAnalysisMove& M : Solver.Solve(*Read)) ASSERT_TRUE(ApplyAnalysisMove(*Puzzle, Model, M));
      EXPECT_TRUE(TSolvedChecker(Puzzle.get()).IsSolved()) << "state " << k;
      const std::optional<TPerm> After = ReadState(Model, *Puzzle);
      ASSERT_TRUE(After);
      EXPECT_TRUE(Rotations.Contains(*After)) << "state " << k;
    }
  }
}

// A position a few moves from solved gets its shortest way back, however the moves were chosen:
// random words of up to six layer moves on the 3x3x3, slices among them.
TEST(Solver, NearPositionsGetTheirShortestWayBack) {
  const TPuzzleModel Model = ShippedModel("Cubes/cube3.xml");
  const TSolver Solver(Model);
  const TStabChain Rotations = RotationChain(Model);
  const TMoveList Moves = AllLayerMoves(Model);
  std::mt19937 Rng(31);
  for (size_t Length = 1; Length <= 6; ++Length) {
    TMoveList Word;
    for (size_t i = 0; i < Length; ++i) Word.push_back(Moves[Rng() % Moves.size()]);
    Word = ReduceWord(Model, Word);
    const TPerm State = WordPerm(Model, Word);
    const TMoveList Back = Solver.Solve(State);
    EXPECT_TRUE(Rotations.Contains(Compose(State, WordPerm(Model, Back)))) << "length " << Length;
    EXPECT_LE(Back.size(), Word.size()) << "length " << Length;
    // The way back of a word is its inverse when nothing shorter exists.
    if (Word.size() <= 2) {
      EXPECT_EQ(Back.size(), Word.size());
    }
  }
}

TEST(RandomScramble, TheMovesReachThePositionDrawn) {
  const TPuzzleModel Model = ShippedModel("Cubes/cube2.xml");
  const TSolver Solver(Model);
  const TStabChain Whole = WholeGroupChain(Model);
  const TStabChain Rotations = RotationChain(Model);
  TUtils::SetRandomSeed(99);
  std::vector<TMoveList> First;
  for (int k = 0; k < 20; ++k) {
    const TScramble S = RandomScramble(Solver, Whole, TUtils::Random());
    EXPECT_EQ(S.State, WordPerm(Model, S.Moves));
    // The moves reach the position drawn, or the position turned as a whole.
    EXPECT_TRUE(Rotations.Contains(Compose(Inverse(S.Drawn), S.State))) << "scramble " << k;
    EXPECT_EQ(LayerMoveCount(Model, S.Moves), S.Moves.size());
    First.push_back(S.Moves);
  }
  // The same seed, the same scrambles.
  TUtils::SetRandomSeed(99);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(RandomScramble(Solver, Whole, TUtils::Random()).Moves, First[k]);
}

TEST(RandomScramble, PositionsOfTheSmallCubeAreUniform) {
  // Where one corner lands over 10,000 positions, each first turned as a whole so that another
  // corner is home: 7 places times 3 twists, each about 476 times. A chi-square with 20 degrees
  // of freedom stays below 45.3 (p = 0.001) for a fair draw; the seed is fixed.
  const TPuzzleModel Model = ShippedModel("Cubes/cube2.xml");
  const TStabChain Whole = WholeGroupChain(Model);
  const std::vector<TPerm> Rotations = RotationElements(Model);
  ASSERT_EQ(Rotations.size(), 24u);
  ASSERT_EQ(Model.Pieces.size(), 8u);
  const int32_t Home = Model.Pieces[0][0];
  const int32_t Watched = Model.Pieces[1][0];
  std::mt19937 Rng(20261216);
  std::map<int32_t, int> Landed;
  const int Draws = 10000;
  for (int i = 0; i < Draws; ++i) {
    const TPerm P = RandomPosition(Whole, Rng);
    int Turned = 0;
    for (const TPerm& R : Rotations) {
      const TPerm Q = Compose(P, R);
      if (Q[Home] != Home) continue;
      ++Landed[Q[Watched]];
      ++Turned;
    }
    ASSERT_EQ(Turned, 1) << "one rotation brings the corner home with its twist";
  }
  ASSERT_EQ(Landed.size(), 21u);
  const double Expected = Draws / 21.0;
  double Chi = 0;
  for (const auto& [Place, n] : Landed) Chi += (n - Expected) * (n - Expected) / Expected;
  EXPECT_LT(Chi, 45.3);
}
