// The painter engine draws a turn's still slabs once into images of their own: each frame of the
// turn must be the one drawing every slab gives, pixel for pixel, and the images must be drawn
// again whenever anything they show changed.
#include <gtest/gtest.h>

#include <QImage>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "geometry/uMatrix.h"
#include "model/uFace.h"
#include "model/uPart.h"
#include "model/uPuzzle.h"
#include "render/uBspGraphics.h"
#include "render/RenderScene.h"

namespace {

// The 5x5x5 with or without the still slabs kept.
struct TScene : TCubeScene<TBspGraphics> {
  explicit TScene(bool Cached) : TCubeScene([Cached](TBspGraphics& E) { E.SetCacheStillSlabs(Cached); }) {}
  void StartTurn(int Axis) { Engine.OnBeforePuzzleTurn(Axis); }
  void Turn(int Axis, const std::vector<int>& LayerNos, TReal Degrees) { TurnLayers(Axis, LayerNos, Degrees); }
};

struct TPair {
  TScene Cached{true}, Plain{false};
  template <class F>
  void Both(F Do) {
    Do(Cached);
    Do(Plain);
  }
  void ExpectSame(const std::string& Case) {
    Cached.Engine.PaintScene(Cached.Puzzle.get());
    Plain.Engine.PaintScene(Plain.Puzzle.get());
    EXPECT_EQ(DifferentPixels(Cached.Image, Plain.Image), 0) << Case;
  }
};

TEST(StillSlabs, EveryFrameOfATurnIsTheFullDrawing) {
  struct TCase {
    const char* Name;
    int Axis;
    std::vector<int> Layers;
  };
  const TCase Cases[] = {
      {"outer layer", 0, {4}},
      {"the other outer layer", 0, {0}},
      {"a middle layer", 1, {2}},
      {"two layers side by side", 2, {3, 4}},
      {"both outer layers", 2, {0, 4}},
  };
  for (const TCase& C : Cases) {
    TPair P;
    P.Both([&](TScene& S) { S.StartTurn(C.Axis); });
    int Frames = 0;
    for (const TReal Step : {4.0L, 21.0L, 30.0L, -12.0L, 47.0L}) {
      P.Both([&](TScene& S) { S.Turn(C.Axis, C.Layers, Step); });
      P.ExpectSame(std::string(C.Name) + ", frame " + std::to_string(++Frames));
    }
    EXPECT_EQ(P.Cached.Engine.StillSlabDraws(), 1) << C.Name << ": the still slabs were drawn again";
    EXPECT_EQ(P.Plain.Engine.StillSlabDraws(), 0) << C.Name;
  }
}

TEST(StillSlabs, WhatTheImagesShowChangingDrawsThemAgain) {
  TPair P;
  P.Both([](TScene& S) { S.StartTurn(0); });
  P.Both([](TScene& S) { S.Turn(0, {4}, 20); });
  P.ExpectSame("first frame");
  // The window hands its bitmap over before every frame: that alone draws nothing again.
  P.Both([](TScene& S) {
    S.Engine.SetBitmap(&S.Image);
    S.Turn(0, {4}, 5);
  });
  P.ExpectSame("the bitmap handed over again");
  int Draws = P.Cached.Engine.StillSlabDraws();
  EXPECT_EQ(Draws, 1);
  struct TChange {
    const char* Name;
    std::function<void(TScene&)> Do;
  };
  const std::vector<TChange> Changes = {
      {"the view turned", [](TScene& S) {
         const T4x4Matrix M = TMatrix::GetRotateMatrix(TVector(0, 0, 1), 0.2L);
         S.Puzzle->Trans(M);
         S.Engine.OnPuzzleTrans(M);
       }},
      {"a still sticker recoloured unannounced", [](TScene& S) { S.Puzzle->FParts[0]->GetFace(0)->Color = 0x00FF00; }},
      {"a still part hidden unannounced", [](TScene& S) { S.Puzzle->FParts[1]->SetVisible(false); }},
      {"the bitmap resized in place", [](TScene& S) {
         S.Image = QImage(320, 250, QImage::Format_RGB32);
         S.Engine.Resize(320, 250);
         S.Engine.SetBitmap(&S.Image);
       }},
      {"zoomed", [](TScene& S) { S.Engine.Zoom = 31; }},
      {"a wider pen", [](TScene& S) { S.Engine.SetPenWidth(3); }},
      {"another edge colour", [](TScene& S) { S.Engine.EdgeColor = 0x3050A0; }},
      {"less light", [](TScene& S) { S.Engine.SetLighting(2); }},
  };
  for (const TChange& C : Changes) {
    P.Both(C.Do);
    P.Both([](TScene& S) { S.Turn(0, {4}, 7); });
    P.ExpectSame(C.Name);
    EXPECT_EQ(P.Cached.Engine.StillSlabDraws(), ++Draws) << C.Name;
  }
  // Anti-aliased outlines blend with what lies beneath: no images then.
  TGraphicsOptions::AntiAlias = true;
  P.Both([](TScene& S) { S.Turn(0, {4}, 7); });
  P.ExpectSame("anti-aliased");
  TGraphicsOptions::AntiAlias = false;
  EXPECT_EQ(P.Cached.Engine.StillSlabDraws(), Draws);
  // A new turn starts from a new partition.
  P.Both([](TScene& S) { S.StartTurn(1); });
  P.Both([](TScene& S) { S.Turn(1, {1}, 33); });
  P.ExpectSame("the next turn");
  EXPECT_EQ(P.Cached.Engine.StillSlabDraws(), Draws + 1);
}

}  // namespace
