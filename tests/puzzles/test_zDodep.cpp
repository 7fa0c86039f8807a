// Cuts blocked by the markings on the two sides of an axis.
#include <gtest/gtest.h>

#include "model/uSelection.h"
#include "puzzles/special_class_loading.h"
#include "puzzles/zDodep.h"

namespace {

TEST(Dodep, MarkingsBlockTheirCuts) {
  auto Puzzle = LoadAs<TDodep>(DodepClass(), "dodep.xml");
  ASSERT_TRUE(Puzzle);
  // Texture 1 on the minus side blocks cut 0, texture 0 on the plus side cut 2; a cut number
  // beyond the four the rule knows is free.
  const bool Blocked[] = {true, false, true, false, false};
  for (int Cut = 0; Cut < 5; ++Cut) EXPECT_EQ(Puzzle->IsCutBlocked(0, Cut), Blocked[Cut]) << "cut " << Cut;
}

TEST(Dodep, EachMarkingBlocksExactlyItsCut) {
  auto Puzzle = LoadAs<TDodep>(DodepClass(), "dodep.xml");
  ASSERT_TRUE(Puzzle);
  TFace& Minus = *Puzzle->FParts[0]->GetFace(1);
  TFace& Plus = *Puzzle->FParts[4]->GetFace(0);
  struct TCase {
    int32_t MinusTexture, PlusTexture, BlockedCut;
  };
  const TCase Cases[] = {{1, -1, 0}, {0, -1, 1}, {-1, 0, 2}, {-1, 1, 3}, {-1, -1, -1}, {2, 2, -1}};
  for (const TCase& Case : Cases) {
    Minus.TextureId = Case.MinusTexture;
    Plus.TextureId = Case.PlusTexture;
    for (int Cut = 0; Cut < 4; ++Cut)
      EXPECT_EQ(Puzzle->IsCutBlocked(0, Cut), Cut == Case.BlockedCut)
          << "textures " << Case.MinusTexture << "/" << Case.PlusTexture << ", cut " << Cut;
  }
}

TEST(Dodep, InheritedBlockingStillHolds) {
  auto Puzzle = LoadAs<TDodep>(DodepClass(), "dodep.xml");
  ASSERT_TRUE(Puzzle);
  Puzzle->FAxes[0]->Enabled = false;
  for (int Cut = 0; Cut < 4; ++Cut) EXPECT_TRUE(Puzzle->IsCutBlocked(0, Cut)) << "cut " << Cut;
}

TEST(Dodep, BlockedCutsWidenTheTurningLayers) {
  auto Puzzle = LoadAs<TDodep>(DodepClass(), "dodep.xml");
  ASSERT_TRUE(Puzzle);
  EXPECT_TRUE(Puzzle->CalcMovingLayers(0, 0, 1));
  EXPECT_EQ(TSelection::Layers, TLayerFlags({true, true, false, false, false}));
  EXPECT_TRUE(Puzzle->CalcMovingLayers(0, 3, 1));
  EXPECT_EQ(TSelection::Layers, TLayerFlags({false, false, true, true, false}));
  // A hidden piece shows no marking.
  Puzzle->FParts[0]->SetVisible(false);
  EXPECT_FALSE(Puzzle->IsCutBlocked(0, 0));
}

}  // namespace
