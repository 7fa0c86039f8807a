// The jail-break cube: keys free the cuts they look through, bars open beside a key, close when
// a player's turn carries them away and are shown again after the turn.
#include <gtest/gtest.h>

#include "ConstrainedCubeFixtures.h"
#include "model/uSelection.h"
#include "puzzles/zJailBreak.h"
#include "support/PuzzleFixtures.h"

namespace {

constexpr int32_t kClosed = 1;
constexpr int32_t kOpen = 2;

std::unique_ptr<TJailBreakCube> LoadJailBreak() {
  return LoadAs<TJailBreakCube>(JailBreakCubeClass(), PuzzleFixture("jailbreak.xml"));
}

// The bar textures of the window on part 2 (+z) and on part 3 (-y).
std::pair<int32_t, int32_t> Bars(const TJailBreakCube& Cube) {
  return {Cube.FParts[2]->GetFace(4)->TextureId, Cube.FParts[3]->GetFace(3)->TextureId};
}

// A drag of one layer to a quarter turn, as the window drives it.
void DragQuarter(TJailBreakCube& Cube, int AxisNo, int LayerNo) {
  ASSERT_TRUE(Cube.CalcMovingLayers(AxisNo, LayerNo, 1));
  TSelection::AxisNo = AxisNo;
  TSelection::Axis = Cube.FAxes[AxisNo].get();
  TSelection::RotateDirection = 1;
  Cube.GetRotateAngleRange(AxisNo, TSelection::Layers, TSelection::AngleMin, TSelection::AngleMax);
  Cube.BeforeTurnEvent(ttManual, AxisNo, TSelection::Layers, TSelection::AngleMin, TSelection::AngleMax, 1);
  Cube.TransLayers(TSelection::Axis->GetRotateMatrix(kPi / 2), AxisNo, TSelection::Layers);
  TSelection::Angle = kPi / 2;
  Cube.EndTurn();
}

TEST(JailBreakCube, LoadCollectsKeysAndBarsAndShowsThem) {
  auto Cube = LoadJailBreak();
  ASSERT_TRUE(Cube);
  EXPECT_EQ(Cube->ClassName(), "TJailBreakCube");
  ASSERT_EQ(Cube->FKeyFaces.size(), 2u);
  EXPECT_EQ(Cube->FKeyFaces[0], Cube->FParts[0]->GetFace(0));
  EXPECT_EQ(Cube->FKeyFaces[1], Cube->FParts[1]->GetFace(4));
  ASSERT_EQ(Cube->FJailBreakFaces.size(), 2u);
  // Written closed but beside the +z key: open; written open with no key looking -y: closed.
  EXPECT_EQ(Bars(*Cube), std::make_pair(kOpen, kClosed));
}

TEST(JailBreakCube, OnlyCutsAKeyLooksThroughTurn) {
  auto Cube = LoadJailBreak();
  ASSERT_TRUE(Cube);
  struct TCase {
    int AxisNo, CutNo;
    bool Blocked;
  };
  // Keys look +x and +z: cut 1 of axes 0 and 2 is free; no key looks -x, -y, +y or -z.
  const TCase Cases[] = {{0, 0, true}, {0, 1, false}, {1, 0, true}, {1, 1, true}, {2, 0, true}, {2, 1, false}};
  for (const TCase& C : Cases)
    EXPECT_EQ(Cube->IsCutBlocked(C.AxisNo, C.CutNo), C.Blocked) << "axis " << C.AxisNo << " cut " << C.CutNo;
  // The closure follows: the right slice turns alone, the left one drags the middle along,
  // and nothing on axis 1 can turn without the whole cube.
  ASSERT_TRUE(Cube->CalcMovingLayers(0, 2, 1));
  EXPECT_EQ(TSelection::Layers, (TLayerFlags{false, false, true}));
  ASSERT_TRUE(Cube->CalcMovingLayers(0, 0, 1));
  EXPECT_EQ(TSelection::Layers, (TLayerFlags{true, true, false}));
  EXPECT_FALSE(Cube->CalcMovingLayers(1, 0, 1));
}

TEST(JailBreakCube, PlayerTurnsCloseAndReopenBars) {
  auto Cube = LoadJailBreak();
  ASSERT_TRUE(Cube);
  // Before the turn of axis 0 the +z window closes: it will not stay beside its key.
  TLayerFlags Layers = {false, false, true};
  TReal Min = -1, Max = 1;
  Cube->BeforeTurnEvent(ttManual, 0, Layers, Min, Max, 1);
  EXPECT_EQ(Bars(*Cube), std::make_pair(kClosed, kClosed));
  EXPECT_EQ(std::make_pair(Min, Max), std::make_pair(TReal(-1), TReal(1)));

  // Turned: the +z key of part 1 now looks -y, where the window of part 3 opens.
  auto Fresh = LoadJailBreak();
  ASSERT_TRUE(Fresh);
  DragQuarter(*Fresh, 0, 2);
  EXPECT_EQ(Fresh->UndoCount(), 1);
  EXPECT_EQ(Bars(*Fresh), std::make_pair(kClosed, kOpen));
  // Undo and redo are player turns as well.
  ASSERT_TRUE(Fresh->Undo(false));
  EXPECT_EQ(Bars(*Fresh), std::make_pair(kOpen, kClosed));
  ASSERT_TRUE(Fresh->Redo(false));
  EXPECT_EQ(Bars(*Fresh), std::make_pair(kClosed, kOpen));
}

TEST(JailBreakCube, MacroAndScrambleTurnsLeaveTheBars) {
  auto Cube = LoadJailBreak();
  ASSERT_TRUE(Cube);
  ASSERT_TRUE(Cube->MacroRotateLayers(0, {false, false, true}, kPi / 2));
  EXPECT_EQ(Cube->UndoCount(), 1);
  EXPECT_EQ(Bars(*Cube), std::make_pair(kOpen, kClosed));

  auto Scrambled = LoadJailBreak();
  ASSERT_TRUE(Scrambled);
  TUtils::SetRandomSeed(7);
  const auto Start = AllVertices(*Scrambled);
  Scrambled->Scramble();
  EXPECT_GT(MaxDifference(Start, AllVertices(*Scrambled)), 0.5);
  EXPECT_EQ(Bars(*Scrambled), std::make_pair(kOpen, kClosed));
}

TEST(JailBreakCube, StateFileRebuildsTheLists) {
  auto Cube = LoadJailBreak();
  ASSERT_TRUE(Cube);
  DragQuarter(*Cube, 0, 2);
  auto Loaded = StreamRoundTrip<TJailBreakCube>(JailBreakCubeClass(), *Cube);
  ASSERT_TRUE(Loaded);
  EXPECT_EQ(Loaded->FKeyFaces.size(), 2u);
  EXPECT_EQ(Loaded->FJailBreakFaces.size(), 2u);
  EXPECT_EQ(Bars(*Loaded), std::make_pair(kClosed, kOpen));
  // The moved key still frees its cut: part 1's key now looks -y, so cut 0 of axis 1 turns.
  EXPECT_FALSE(Loaded->IsCutBlocked(1, 0));
  EXPECT_TRUE(Loaded->IsCutBlocked(1, 1));
}

}  // namespace
