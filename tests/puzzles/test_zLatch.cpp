// The latch cube: latches found by texture name, latch planes, the layers a latch drags along,
// the directions it blocks and the scramble that never moves a held layer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "ConstrainedCubeFixtures.h"
#include "puzzles/zLatch.h"
#include "support/PuzzleFixtures.h"

namespace {

std::unique_ptr<TLatch> LoadLatch() { return LoadAs<TLatch>(LatchClass(), PuzzleFixture("latch.xml")); }

std::string Describe(const TLayerFlags& Layers) {
  std::string S;
  for (bool b : Layers) S += b ? '1' : '0';
  return S;
}

TEST(Latch, LoadFindsLatchesAndTheirReach) {
  auto Cube = LoadLatch();
  ASSERT_TRUE(Cube);
  EXPECT_EQ(Cube->ClassName(), "TLatch");
  ASSERT_EQ(Cube->FCWFaces.size(), 2u);
  EXPECT_EQ(Cube->FCWFaces[0], Cube->FParts[0]->GetFace(0));
  EXPECT_EQ(Cube->FCWFaces[1], Cube->FParts[2]->GetFace(2));
  ASSERT_EQ(Cube->FCCWFaces.size(), 1u);
  EXPECT_EQ(Cube->FCCWFaces[0], Cube->FParts[1]->GetFace(3));
  // A latch on the outer face of a cubie reaches the cut one cubie deep.
  EXPECT_NEAR(Cube->FLatchDistance, -1, 1e-12);
}

TEST(Latch, LatchOnMatchesTheMovedFacePlaneEitherWayRound) {
  auto Cube = LoadLatch();
  ASSERT_TRUE(Cube);
  const TAxis& X = *Cube->FAxes[0];
  const TAxis& Y = *Cube->FAxes[1];
  struct TCase {
    const char* Name;
    int Dir;
    TPlane Plane;
    bool On;
  };
  const TCase Cases[] = {
      {"x = 0.5, clockwise latch", -1, X.GetLayerPlaneTo(1), true},
      {"x = 0.5 from the other layer", -1, X.GetLayerPlaneFrom(2), true},
      {"x = 0.5, counter-clockwise latches", 1, X.GetLayerPlaneTo(1), false},
      {"x = -0.5", -1, X.GetLayerPlaneTo(0), false},
      {"y = -0.5, counter-clockwise latch facing -y", 1, Y.GetLayerPlaneFrom(1), true},
      {"y = -0.5, clockwise latches", -1, Y.GetLayerPlaneFrom(1), false},
      {"y = 0.5, clockwise latch", 0, Y.GetLayerPlaneTo(1), true},
  };
  for (const TCase& C : Cases) EXPECT_EQ(Cube->LatchOn(C.Dir, C.Plane), C.On) << C.Name;
}

TEST(Latch, WidenByLatches) {
  auto Cube = LoadLatch();
  ASSERT_TRUE(Cube);
  struct TCase {
    int AxisNo;
    TLayerFlags Layers;
    int Dir;
    bool Apply;
    bool Result;
    TLayerFlags After;
  };
  const TCase Cases[] = {
      // The latch of part 0 drags the last layer of axis 0 along with the middle one.
      {0, {false, true, false}, 1, true, true, {false, true, true}},
      {0, {false, true, false}, 1, false, false, {false, true, false}},
      {0, {false, true, false}, -1, true, true, {false, true, false}},
      {0, {false, false, true}, -1, true, true, {false, true, true}},
      {0, {false, false, true}, 1, true, true, {false, false, true}},
      // Axis 1: the middle slice is held from both sides, so it would take the whole cube.
      {1, {false, true, false}, 1, true, false, {false, true, false}},
      {1, {false, true, false}, -1, true, true, {false, true, false}},
      {1, {true, false, false}, -1, true, true, {true, true, false}},
      {1, {true, true, false}, 1, true, false, {true, true, false}},
  };
  for (const TCase& C : Cases) {
    TLayerFlags Layers = C.Layers;
    const std::string Name = "axis " + std::to_string(C.AxisNo) + " layers " + Describe(C.Layers) + " dir " +
                             std::to_string(C.Dir) + (C.Apply ? " applied" : "");
    EXPECT_EQ(Cube->WidenByLatches(C.AxisNo, C.Dir, Layers, C.Apply), C.Result) << Name;
    EXPECT_EQ(Describe(Layers), Describe(C.After)) << Name;
  }
  // Fixed layers are never widened.
  Cube->FAxes[0]->Enabled = false;
  TLayerFlags Layers = {false, true, false};
  EXPECT_FALSE(Cube->WidenByLatches(0, 1, Layers, true));
  EXPECT_EQ(Describe(Layers), "010");
}

TEST(Latch, BeforeTurnWidensOrBlocks) {
  auto Cube = LoadLatch();
  ASSERT_TRUE(Cube);
  struct TCase {
    uPuzzle::TTurningType AType;
    int AxisNo;
    TLayerFlags Layers;
    int Dir;
    TLayerFlags After;
    TReal Min, Max;
  };
  const TCase Cases[] = {
      {ttManual, 0, {false, true, false}, 1, {false, true, true}, -3, 3},
      {ttScramble, 0, {false, true, false}, 1, {false, true, true}, -3, 3},
      // Backwards the latch would have to drag its layer the other way: that side is closed.
      {ttManual, 0, {false, true, false}, -1, {false, true, false}, -3, 0},
      {ttManual, 1, {false, true, false}, 1, {false, true, false}, -3, 0},
      {ttManual, 1, {false, true, false}, -1, {false, true, false}, -3, 0},
      {ttManual, 0, {true, false, false}, 1, {true, false, false}, -3, 3},
      {ttMacro, 0, {false, true, false}, 1, {false, true, false}, -3, 3},
      {ttUndo, 1, {false, true, false}, 1, {false, true, false}, -3, 3},
      {ttRedo, 1, {false, true, false}, 1, {false, true, false}, -3, 3},
  };
  for (const TCase& C : Cases) {
    TLayerFlags Layers = C.Layers;
    TReal Min = -3, Max = 3;
    Cube->BeforeTurnEvent(C.AType, C.AxisNo, Layers, Min, Max, C.Dir);
    const std::string Name = "type " + std::to_string(C.AType) + " axis " + std::to_string(C.AxisNo) + " layers " +
                             Describe(C.Layers) + " dir " + std::to_string(C.Dir);
    EXPECT_EQ(Describe(Layers), Describe(C.After)) << Name;
    EXPECT_EQ(Min, C.Min) << Name;
    EXPECT_EQ(Max, C.Max) << Name;
  }
}

TEST(Latch, ScrambleTurnsOnlyLayersNoLatchHolds) {
  auto Cube = LoadLatch();
  ASSERT_TRUE(Cube);
  const auto Start = AllVertices(*Cube);
  TUtils::SetRandomSeed(2024);
  Cube->Scramble();
  const int Turns = Cube->UndoCount();
  EXPECT_GT(Turns, 0);
  EXPECT_LT(Turns, 1001);
  // Undo step by step: before every recorded turn its layer was free of latches on both sides.
  while (!Cube->UndoStack.empty()) {
    const TTurn Turn = *Cube->UndoStack.back();
    ASSERT_TRUE(Cube->Undo(false));
    const TAxis& Axis = *Cube->FAxes[Turn.AxisNo];
    ASSERT_EQ(std::count(Turn.Layers.begin(), Turn.Layers.end(), true), 1);
    const int LayerNo = static_cast<int>(std::find(Turn.Layers.begin(), Turn.Layers.end(), true) - Turn.Layers.begin());
    ASSERT_NEAR(std::fabs(Turn.Angle), kPi / 2, 1e-12);
    const int D = Turn.Angle > 0 ? 1 : -1;
    EXPECT_FALSE(Cube->LatchOn(D, Axis.GetLayerPlaneFrom(LayerNo))) << "turn " << Cube->UndoCount();
    EXPECT_FALSE(Cube->LatchOn(-D, Axis.GetLayerPlaneTo(LayerNo))) << "turn " << Cube->UndoCount();
  }
  EXPECT_LT(MaxDifference(Start, AllVertices(*Cube)), 1e-6);
}

TEST(Latch, StateFileRebuildsTheLatches) {
  auto Cube = LoadLatch();
  ASSERT_TRUE(Cube);
  ASSERT_TRUE(Cube->RotateLayer(0, 0, kPi / 2, false));
  auto Loaded = StreamRoundTrip<TLatch>(LatchClass(), *Cube);
  ASSERT_TRUE(Loaded);
  EXPECT_EQ(Loaded->FCWFaces.size(), 2u);
  EXPECT_EQ(Loaded->FCCWFaces.size(), 1u);
  EXPECT_NEAR(Loaded->FLatchDistance, -1, 1e-12);
  // The turned left layer holds no latch: axis 0 still drags its last layer.
  TLayerFlags Layers = {false, true, false};
  EXPECT_TRUE(Loaded->WidenByLatches(0, 1, Layers, true));
  EXPECT_EQ(Describe(Layers), "011");
}

}  // namespace
