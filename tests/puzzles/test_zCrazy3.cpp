// The coupled layers of a five-layer axis: a marked side carries its outer circle with the
// middle layer, an unmarked side carries circle and ring together.
#include <gtest/gtest.h>

#include <cmath>

#include "puzzles/special_class_loading.h"
#include "puzzles/zCrazy3.h"

namespace {

// Part 0 ends the row at -x (its face 1 looks along -x), part 4 at +x (its face 0 along +x).
void SetMarks(TPuzzle& Puzzle, bool Minus, bool Plus) {
  // Both sides are written on each call, -1 clearing a mark, so no mark of an earlier case
  // survives into the next.
  Puzzle.FParts[0]->GetFace(1)->TextureId = Minus ? 0 : -1;
  Puzzle.FParts[4]->GetFace(0)->TextureId = Plus ? 0 : -1;
}

TLayerFlags Flags(std::initializer_list<int> Bits) {
  TLayerFlags F;
  for (int b : Bits) F.push_back(b != 0);
  return F;
}

TEST(Crazy3, CouplesLayersByTheMarkedSides) {
  auto Puzzle = LoadAs<TCrazy3>(Crazy3Class(), "crazy3.xml");
  ASSERT_TRUE(Puzzle);
  // The coupling applies to five layers, numbered from -x: circle 0, ring 1, middle 2, ring 3,
  // circle 4.
  ASSERT_EQ(Puzzle->FAxes[0]->Layers.size(), 5u);
  struct TCase {
    bool Minus, Plus;
    TLayerFlags Selected, Expected;
  };
  // Coupling works in both directions and passes through the middle layer. With both sides marked,
  // selecting circle 4 brings in layer 2, which brings in circle 0, giving 1 0 1 0 1. A ring on a
  // marked side turns alone, and the middle layer turns alone when neither side is marked.
  const TCase Cases[] = {
      {false, false, Flags({1, 0, 0, 0, 0}), Flags({1, 1, 0, 0, 0})},
      {false, false, Flags({0, 0, 0, 1, 0}), Flags({0, 0, 0, 1, 1})},
      {false, false, Flags({0, 0, 1, 0, 0}), Flags({0, 0, 1, 0, 0})},
      {true, false, Flags({1, 0, 0, 0, 0}), Flags({1, 0, 1, 0, 0})},
      {true, false, Flags({0, 1, 0, 0, 0}), Flags({0, 1, 0, 0, 0})},
      {true, false, Flags({0, 0, 1, 0, 0}), Flags({1, 0, 1, 0, 0})},
      {true, false, Flags({0, 0, 0, 0, 1}), Flags({0, 0, 0, 1, 1})},
      {false, true, Flags({0, 0, 0, 1, 0}), Flags({0, 0, 0, 1, 0})},
      {false, true, Flags({0, 0, 0, 0, 1}), Flags({0, 0, 1, 0, 1})},
      {true, true, Flags({0, 0, 0, 0, 1}), Flags({1, 0, 1, 0, 1})},
      {true, true, Flags({0, 1, 0, 1, 0}), Flags({0, 1, 0, 1, 0})},
  };
  for (const TCase& Case : Cases) {
    SetMarks(*Puzzle, Case.Minus, Case.Plus);
    // BeforeTurnEvent widens the selection in place, so each case hands it a copy and keeps
    // Selected for the message.
    TLayerFlags Layers = Case.Selected;
    // These bounds must come back untouched: the coupling changes which layers turn, not how far.
    TReal AngleMin = -1, AngleMax = 1;
    Puzzle->BeforeTurnEvent(ttManual, 0, Layers, AngleMin, AngleMax, 1);
    std::string Name = std::string(Case.Minus ? "minus" : "") + (Case.Plus ? "plus" : "") + " marked, selected";
    for (bool b : Case.Selected) Name += b ? " 1" : " 0";
    EXPECT_EQ(Layers, Case.Expected) << Name;
    EXPECT_EQ(AngleMin, -1) << Name;
    EXPECT_EQ(AngleMax, 1) << Name;
  }
}

TEST(Crazy3, LeavesAxesOfOtherLayerCountsAlone) {
  auto Puzzle = LoadAs<TCrazy3>(Crazy3Class(), "crazy3.xml");
  ASSERT_TRUE(Puzzle);
  // On a five-layer axis layer 0 would gain a partner, marked or not, so an unchanged selection
  // shows that the coupling was skipped.
  TLayerFlags Layers = Flags({1, 0, 0});
  TReal AngleMin = -1, AngleMax = 1;
  Puzzle->BeforeTurnEvent(ttScramble, 1, Layers, AngleMin, AngleMax, -1);
  EXPECT_EQ(Layers, Flags({1, 0, 0}));
}

TEST(Crazy3, ATurnOfTheMarkedCircleTurnsTheMiddleLayerWithIt) {
  auto Puzzle = LoadAs<TCrazy3>(Crazy3Class(), "crazy3.xml");
  ASSERT_TRUE(Puzzle);
  // SetMarks is not called here, so the test relies on the fixture marking the -x side and leaving
  // the +x side unmarked. Only layer 0 is selected; layer 2 has to be added on the way.
  ASSERT_TRUE(Puzzle->MacroRotateLayers(0, Flags({1, 0, 0, 0, 0}), kPi / 2));
  const TReal Expected[] = {kPi / 2, 0, kPi / 2, 0, 0};
  for (int L = 0; L < 5; ++L) EXPECT_NEAR(double(Puzzle->FAxes[0]->Layers[L]->Angle), double(Expected[L]), 1e-9) << "layer " << L;
  ASSERT_EQ(Puzzle->UndoStack.size(), 1u);
  // The undo entry must hold the widened selection, since with layer 0 alone an undo would leave
  // the middle layer turned.
  EXPECT_EQ(Puzzle->UndoStack.back()->Layers, Flags({1, 0, 1, 0, 0}));
}

}  // namespace
