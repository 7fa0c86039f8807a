// A press prepares the turns a drag may start (partition and still images) before the drag
// chooses one. Whatever the drag then does, or whatever changed in between without the engine
// told, every frame must be the one an engine that prepares nothing and keeps no images draws.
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
#include "render/RenderScene.h"
#include "render/uBspGraphics.h"
#include "support/PuzzleFixtures.h"

namespace {

struct TScene : TCubeScene<TBspGraphics> {
  // Plain builds every partition afresh and draws every frame whole.
  explicit TScene(bool Plain)
      : TCubeScene([Plain](TBspGraphics& E) {
          E.SetCacheStillSlabs(!Plain);
          E.SetKeepPartition(!Plain);
        }) {}
  void Prepare(int Axis, const std::vector<int>& LayerNos) { Engine.PrepareTurn(Axis, Flags(Axis, LayerNos)); }
};

struct TPair {
  TScene Prepared{false}, Plain{true};
  template <class F>
  void Both(F Do) {
    Do(Prepared);
    Do(Plain);
  }
  void ExpectSame(const std::string& Case) {
    Prepared.Engine.PaintScene(Prepared.Puzzle.get());
    Plain.Engine.PaintScene(Plain.Puzzle.get());
    EXPECT_EQ(DifferentPixels(Prepared.Image, Plain.Image), 0) << Case;
  }
  // A drag as the window makes it: the turn started, a frame at rest, then frames of the turn,
  // and the layer let go back at rest.
  void ExpectSameDrag(int Axis, const std::vector<int>& LayerNos, const std::string& Case) {
    Both([&](TScene& S) { S.Engine.OnBeforePuzzleTurn(Axis); });
    ExpectSame(Case + ", the frame the turn starts with");
    TReal Total = 0;
    for (const TReal Degrees : {3.0L, 19.0L, -7.0L}) {
      Both([&](TScene& S) { S.TurnLayers(Axis, LayerNos, Degrees); });
      Total += Degrees;
      ExpectSame(Case + ", at " + std::to_string(static_cast<double>(Total)) + " degrees");
    }
    Both([&](TScene& S) { S.TurnLayers(Axis, LayerNos, -Total); });
  }
};

TEST(PreparedTurn, APreparedDragDrawsNoImagesAgain) {
  struct TCase {
    const char* Name;
    std::vector<std::pair<int, std::vector<int>>> Prepared;  // in the order the press prepares them
    int Axis;
    std::vector<int> Layers;
  };
  const TCase Cases[] = {
      {"the axis the last partition had", {{0, {4}}}, 0, {4}},
      {"another axis", {{1, {2}}}, 1, {2}},
      {"the first of two prepared axes", {{1, {0}}, {2, {3}}}, 1, {0}},
      {"the second of two prepared axes", {{1, {0}}, {2, {3}}}, 2, {3}},
      {"two layers", {{2, {3, 4}}}, 2, {3, 4}},
  };
  for (const TCase& C : Cases) {
    TPair P;
    for (const auto& [Axis, Layers] : C.Prepared) P.Prepared.Prepare(Axis, Layers);
    const int Draws = P.Prepared.Engine.StillSlabDraws();
    const int Built = P.Prepared.Engine.SlabTreesBuilt();
    EXPECT_EQ(Draws, static_cast<int>(C.Prepared.size())) << C.Name << ": each prepared turn draws its images";
    P.ExpectSameDrag(C.Axis, C.Layers, C.Name);
    EXPECT_EQ(P.Prepared.Engine.StillSlabDraws(), Draws) << C.Name << ": the drag drew the still slabs again";
    // The drag builds the turned slabs' trees again only when the next turn starts.
    EXPECT_EQ(P.Prepared.Engine.SlabTreesBuilt(), Built) << C.Name << ": the drag built slab trees";
  }
}

TEST(PreparedTurn, WhatChangedSincePreparingIsSeen) {
  struct TCase {
    const char* Name;
    std::function<void(TScene&)> Do;
    int Axis;  // of the drag; axis 0 was prepared with layer 4
    std::vector<int> Layers;
  };
  const std::vector<TCase> Cases = {
      {"another layer of the prepared axis dragged", [](TScene&) {}, 0, {1}},
      {"an axis not prepared dragged", [](TScene&) {}, 2, {0}},
      {"a still sticker recoloured unannounced",
       [](TScene& S) { S.Puzzle->FParts[0]->GetFace(0)->Color = 0x00FF00; }, 0, {4}},
      {"a still corner moved unannounced", [](TScene& S) {
         TVector& V = S.Puzzle->FParts[0]->Vertices()[0];
         V = V + TVector(0, 0, 1e-3L);
       }, 0, {4}},
      {"a still part hidden unannounced", [](TScene& S) { S.Puzzle->FParts[2]->SetVisible(false); }, 0, {4}},
      {"the view turned", [](TScene& S) {
         const T4x4Matrix M = TMatrix::GetRotateMatrix(TVector(0, 0, 1), 0.3L);
         S.Puzzle->Trans(M);
         S.Engine.OnPuzzleTrans(M);
       }, 0, {4}},
      {"the view turned unannounced",
       [](TScene& S) { S.Puzzle->Trans(TMatrix::GetRotateMatrix(TVector(1, 0, 0), -0.2L)); }, 0, {4}},
      {"a turn of another axis made in between", [](TScene& S) {
         S.Engine.OnBeforePuzzleTurn(1);
         S.Puzzle->MacroRotateLayers(1, S.Flags(1, {3}), kPi / 2);
       }, 0, {4}},
      {"zoomed", [](TScene& S) { S.Engine.Zoom = 31; }, 0, {4}},
      {"another puzzle", [](TScene& S) { S.Replace(MakeCube(4)); }, 0, {3}},
  };
  for (const TCase& C : Cases) {
    TPair P;
    P.Prepared.Prepare(0, {4});
    P.Both(C.Do);
    P.ExpectSameDrag(C.Axis, C.Layers, C.Name);
  }
}

// A press let go without a drag: preparing draws nothing into the bitmap, and the next frame is
// the picture the view showed before.
TEST(PreparedTurn, APressWithoutADragLeavesThePicture) {
  TPair P;
  P.ExpectSame("before the press");
  const QImage Before = P.Prepared.Image.copy();
  P.Prepared.Prepare(1, {2});
  P.Prepared.Prepare(2, {0});
  EXPECT_EQ(DifferentPixels(P.Prepared.Image, Before), 0) << "preparing drew into the bitmap";
  P.ExpectSame("after the release");
  EXPECT_EQ(DifferentPixels(P.Prepared.Image, Before), 0);
  // A later turn of a prepared axis, after a turn of the other one, still draws right.
  P.ExpectSameDrag(2, {1}, "a drag after the release");
  P.ExpectSameDrag(1, {2}, "a drag of the first prepared axis");
}

// The last turn's images stay for the next turn of the same layer; a turn in between of another
// layer of the same axis makes them stale.
TEST(PreparedTurn, TheNextDragOfTheSameLayerKeepsItsImages) {
  TPair P;
  P.ExpectSameDrag(0, {4}, "the first drag");
  const int Draws = P.Prepared.Engine.StillSlabDraws();
  P.ExpectSameDrag(0, {4}, "the same layer again");
  EXPECT_EQ(P.Prepared.Engine.StillSlabDraws(), Draws);
  P.Both([](TScene& S) {
    S.Engine.OnBeforePuzzleTurn(0);
    S.Puzzle->MacroRotateLayers(0, S.Flags(0, {1}), kPi / 2);
  });
  P.ExpectSameDrag(0, {4}, "after another layer of the axis turned");
  EXPECT_GT(P.Prepared.Engine.StillSlabDraws(), Draws);
}

}  // namespace
