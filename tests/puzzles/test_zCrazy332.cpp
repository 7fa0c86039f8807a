// Axes switched on and off by the positions of the middle layers of axes 0 and 1.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>

#include "model/uSelection.h"
#include "puzzles/special_class_loading.h"
#include "puzzles/zCrazy332.h"
#include "support/PuzzleFixtures.h"

namespace {

using TEnabled = std::array<bool, 4>;
constexpr TEnabled kStateP = {true, false, false, true};
constexpr TEnabled kStateQ = {false, true, false, true};
constexpr TEnabled kStateR = {true, true, true, false};

TEnabled EnabledAxes(const TPuzzle& Puzzle) {
  TEnabled E{};
  for (size_t i = 0; i < E.size(); ++i) E[i] = Puzzle.FAxes[i]->Enabled;
  return E;
}

TLayerFlags Middle() { return {false, true, false}; }

TEST(Crazy332, AfterLoadingOnlyTheFourthAxisIsOff) {
  auto Puzzle = LoadAs<TCrazy332>(Crazy332Class(), "crazy332.xml");
  ASSERT_TRUE(Puzzle);
  ASSERT_EQ(Puzzle->FAxes.size(), 4u);
  EXPECT_EQ(EnabledAxes(*Puzzle), kStateR);
}

TEST(Crazy332, TheMiddleLayerPositionsChooseTheState) {
  auto Puzzle = LoadAs<TCrazy332>(Crazy332Class(), "crazy332.xml");
  ASSERT_TRUE(Puzzle);
  struct TCase {
    TReal Angle0, Angle1;
    TEnabled Expected;
  };
  const TCase Cases[] = {
      {0, 0, kStateR},
      {kPi / 2, 0, kStateP},
      {-kPi / 2, kPi / 2, kStateP},  // axis 0 wins when both stand at a quarter turn
      {kPi, kPi / 2, kStateQ},
      {0, -3 * kPi / 2, kStateQ},    // angles count modulo a full turn
      {5 * kPi / 2, 0, kStateP},
      {kPi / 2 + 0.005L, 0, kStateP},
      {kPi / 2 + 0.02L, 0, kStateR},
      {kPi, kPi, kStateR},
  };
  for (const TCase& Case : Cases) {
    Puzzle->FAxes[0]->Layers[1]->Angle = Case.Angle0;
    Puzzle->FAxes[1]->Layers[1]->Angle = Case.Angle1;
    Puzzle->AfterTurnEvent(ttManual);
    EXPECT_EQ(EnabledAxes(*Puzzle), Case.Expected) << "angles " << double(Case.Angle0) << ", " << double(Case.Angle1);
  }
}

TEST(Crazy332, TurnsAndUndoSwitchTheAxes) {
  auto Puzzle = LoadAs<TCrazy332>(Crazy332Class(), "crazy332.xml");
  ASSERT_TRUE(Puzzle);
  ASSERT_TRUE(Puzzle->MacroRotateLayers(0, Middle(), kPi / 2));
  EXPECT_EQ(EnabledAxes(*Puzzle), kStateP);
  // Axis 1 is off now: its layers cannot be chosen for a turn.
  EXPECT_FALSE(Puzzle->CalcMovingLayers(1, 1, 1));
  EXPECT_FALSE(Puzzle->MacroRotateLayers(1, Middle(), kPi / 2));
  ASSERT_TRUE(Puzzle->Undo(false));
  EXPECT_EQ(EnabledAxes(*Puzzle), kStateR);
  ASSERT_TRUE(Puzzle->MacroRotateLayers(1, Middle(), -kPi / 2));
  EXPECT_EQ(EnabledAxes(*Puzzle), kStateQ);
}

TEST(Crazy332, ARestoredStateSwitchesItsAxesFromTheLayerPositions) {
  auto Puzzle = LoadAs<TCrazy332>(Crazy332Class(), "crazy332.xml");
  ASSERT_TRUE(Puzzle);
  ASSERT_TRUE(Puzzle->MacroRotateLayers(1, Middle(), kPi / 2));
  const std::string FileName = (std::filesystem::temp_directory_path() / "crazy332_state.cub").string();
  TLibrary::PuzzleSaveToStreamFile(*Puzzle, FileName);
  // The flags are not stored: the restored puzzle derives them from its layer angles again.
  auto Restored = LoadAs<TCrazy332>(Crazy332Class(), FileName);
  std::filesystem::remove(FileName);
  ASSERT_TRUE(Restored);
  EXPECT_EQ(EnabledAxes(*Restored), kStateQ);
}

TEST(Crazy332, APuzzleWithFewerAxesKeepsThoseItHas) {
  TCrazy332 Puzzle;
  BuildCube(Puzzle, 2);  // three axes of two layers: no middle layer to look at
  EXPECT_TRUE(Puzzle.FAxes[0]->Enabled);
  EXPECT_TRUE(Puzzle.FAxes[1]->Enabled);
  EXPECT_TRUE(Puzzle.FAxes[2]->Enabled);
}

}  // namespace
