// A range narrowed by BeforeTurnEvent binds macro turns as it binds drags: a class that allows
// one direction only must not be turned the other way by a macro or a definition's Turn.
#include <gtest/gtest.h>

#include "model/uPuzzle.h"
#include "support/PuzzleFixtures.h"

namespace {

class TOneWayPuzzle : public TPuzzle {
 public:
  void BeforeTurnEvent(uPuzzle::TTurningType, int, TLayerFlags&, TReal& AngleMin, TReal&, int) override {
    AngleMin = 0;  // counter-clockwise only
  }
};

}  // namespace

TEST(MacroRange, HookRangeBindsMacroTurns) {
  TOneWayPuzzle P;
  BuildCube(P, 3);
  TLayerFlags Right{false, false, true};
  P.MacroRotateLayers(0, Right, -kPi / 2);
  EXPECT_EQ(P.UndoCount(), 0) << "the forbidden direction must not turn";
  EXPECT_NEAR(static_cast<double>(P.FAxes[0]->Layers[2]->Angle), 0.0, 1e-12);
  P.MacroRotateLayers(0, Right, kPi / 2);
  ASSERT_EQ(P.UndoCount(), 1);
  EXPECT_NEAR(static_cast<double>(P.UndoStack.back()->Angle), static_cast<double>(kPi / 2), 1e-12);
}
