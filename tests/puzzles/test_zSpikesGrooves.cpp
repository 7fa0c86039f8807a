// The spikes-and-grooves cube keeps the animal cube's rules under its own class name.
#include <gtest/gtest.h>

#include "ConstrainedCubeFixtures.h"
#include "puzzles/zSpikesGrooves.h"

namespace {

TEST(SpikesGrooves, DocumentLoadsWithTheAnimalRules) {
  auto Cube = LoadAs<TSpikesGrooves>(SpikesGroovesClass(), PuzzleFixture("spikes_grooves.xml"));
  ASSERT_TRUE(Cube);
  EXPECT_EQ(Cube->ClassName(), "TSpikesGrooves");
  EXPECT_EQ(Cube->AnimalOfPart(0), anWolf);
  // The wolf in the corner of axis 0 cannot turn towards the goat beside it.
  TLayerFlags Layers = {true, false, false};
  TReal Min = -1, Max = 1;
  Cube->BeforeTurnEvent(ttManual, 0, Layers, Min, Max, 1);
  EXPECT_NEAR(Max, 1e-5, 1e-12);
  EXPECT_NEAR(Min, -3 * kPi / 2 - 1e-5, 1e-12);
  EXPECT_NEAR(Cube->GetTurningAngle(0, Layers, kPi / 2, -1e6, 1e6), 0, 1e-12);
}

}  // namespace
