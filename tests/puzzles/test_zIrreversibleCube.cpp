// The irreversible and alternating cubes: variant from the name, one-way layers, no axis twice.
#include <gtest/gtest.h>

#include "ConstrainedCubeFixtures.h"
#include "puzzles/zIrreversibleCube.h"
#include "support/PuzzleFixtures.h"

namespace {

// Checks how a cube takes its variant from the puzzle's name and how BeforeTurnEvent then narrows
// the limits of a turn. Two tests build bare cubes and call the hooks directly; the others load
// the fixture through LoadIrreversible. The hook works through references, so a test hands in
// layers and limits and compares what comes back, and its answer also depends on the turn made
// before.
constexpr TReal kQuarter = kPi / 2;

std::unique_ptr<TIrreversibleCube> LoadIrreversible() {
  return LoadAs<TIrreversibleCube>(IrreversibleCubeClass(), PuzzleFixture("irreversible_2x2x2.xml"));
}

TEST(IrreversibleCube, DocumentSelectsClassAndVariant) {
  auto Cube = LoadIrreversible();
  ASSERT_TRUE(Cube);
  EXPECT_EQ(Cube->ClassName(), "TIrreversibleCube");
  EXPECT_EQ(Cube->Typ, 0);
  EXPECT_EQ(Cube->FParts.size(), 8u);
}

TEST(IrreversibleCube, VariantFollowsTheExactName) {
  struct TCase {
    const char* Name;
    int32_t Typ;
  };
  // 9 stands for whatever the variant was before: other names keep it.
  const TCase Cases[] = {{"Irreversible 2x2x2", 0}, {"Alternating 2x2x2", 1}, {"Irreversible 3x3x3", 2},
                         {"Alternating 3x3x3", 3},  {"irreversible 2x2x2", 9}, {"Irreversible 3x3x3 ", 9},
                         {"", 9}};
  // Matching is exact: a lower-case first letter or a trailing space is enough to leave the 9 in
  // place.
  for (const TCase& C : Cases) {
    TIrreversibleCube Cube;
    BuildCube(Cube, 2);
    Cube.Typ = 9;
    Cube.Header.Name = C.Name;
    Cube.AfterLoadEvent();
    EXPECT_EQ(Cube.Typ, C.Typ) << '"' << C.Name << '"';
  }
}

TEST(IrreversibleCube, EachVariantOpensItsDirections) {
  struct TCase {
    int32_t Typ;
    TLayerFlags Layers;
    TReal Min, Max;
  };
  const TCase Cases[] = {
      {0, {true, false}, 0, kQuarter},          {0, {false, true}, -kQuarter, 0},
      {0, {true, true}, -kQuarter, kQuarter},   {1, {true, false}, -kQuarter, kQuarter},
      {1, {false, true}, -kQuarter, kQuarter},  {2, {true, false, false}, 0, kQuarter},
      {2, {false, false, true}, -kQuarter, 0},  {2, {false, true, false}, 0, 0},
      {3, {true, false, false}, -kQuarter, kQuarter}, {3, {false, false, true}, -kQuarter, kQuarter},
      {3, {false, true, false}, 0, 0},
  };
  for (const TCase& C : Cases) {
    TIrreversibleCube Cube;
    BuildCube(Cube, static_cast<int>(C.Layers.size()));
    Cube.Typ = C.Typ;
    TLayerFlags Layers = C.Layers;
    // Limits of 5 radians lie far outside a quarter turn, about 1.57, so a bound the hook left
    // alone would show. In variant 0 the first layer gets 0 to 1.57, the second -1.57 to 0, and
    // both together the union of the two.
    TReal Min = -5, Max = 5;
    Cube.BeforeTurnEvent(ttManual, 1, Layers, Min, Max, 1);
    EXPECT_EQ(Min, C.Min) << "variant " << C.Typ << ", " << C.Layers.size() << " layers, first " << C.Layers[0];
    EXPECT_EQ(Max, C.Max) << "variant " << C.Typ << ", " << C.Layers.size() << " layers, first " << C.Layers[0];
    EXPECT_EQ(Layers, C.Layers);
  }
}

TEST(IrreversibleCube, SameAxisTwiceIsLockedButUndoWorks) {
  auto Cube = LoadIrreversible();
  ASSERT_TRUE(Cube);
  const auto Start = AllVertices(*Cube);
  ASSERT_TRUE(Cube->RotateLayer(0, 0, kQuarter, false));

  auto Range = [&](int AxisNo, uPuzzle::TTurningType AType) {
    // Fresh layers and limits for every call, because the hook writes into them.
    TLayerFlags Layers = {true, false};
    TReal Min = -5, Max = 5;
    Cube->BeforeTurnEvent(AType, AxisNo, Layers, Min, Max, 1);
    return std::make_pair(Min, Max);
  };
  EXPECT_EQ(Range(0, ttManual), std::make_pair(TReal(0), TReal(0)));
  EXPECT_EQ(Range(0, ttMacro), std::make_pair(TReal(0), TReal(0)));
  EXPECT_EQ(Range(1, ttManual), std::make_pair(TReal(0), kQuarter));

  // Undo replays its turn whatever range the hook leaves.
  ASSERT_TRUE(Cube->Undo(false));
  EXPECT_LT(MaxDifference(Start, AllVertices(*Cube)), 1e-9);
  // Taking the turn back also lifts the lock: axis 0 has its one-way range again.
  EXPECT_EQ(Range(0, ttManual), std::make_pair(TReal(0), kQuarter));
}

}  // namespace
