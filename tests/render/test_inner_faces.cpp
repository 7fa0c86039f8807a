// Faces pressed between touching parts: which ones are found, when a turn brings them back into
// sight, and, for each engine, that leaving them out changes no pixel of a 5x5x5 at rest,
// mid-turn, anti-aliased, with a part hidden and with a part range.
#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "geometry/uMatrix.h"
#include "model/uPuzzle.h"
#include "render/uBspGraphics.h"
#include "render/uEngineCommon.h"
#include "render/uGlContext.h"
#include "render/uInnerFaces.h"
#include "render/uOpenGlGraphics.h"
#include "render/uZBufferGraphics.h"
#include "render/RenderScene.h"
#include "support/PuzzleFixtures.h"

namespace {

std::vector<int> AllParts(const TPuzzle& Puzzle) { return ShownPartNumbers(Puzzle, -1, -1); }

// Pairs of touching cubies in a full N^3 cube: N^2 (N - 1) per axis, two faces each.
int TouchingFaces(int N) { return 2 * 3 * N * N * (N - 1); }

TEST(InnerFaces, FindsTheFacesBetweenTouchingCubies) {
  for (const int N : {2, 3, 5}) {
    auto Puzzle = MakeCube(N);
    TInnerFaces Inner;
    Inner.Find(*Puzzle, AllParts(*Puzzle));
    EXPECT_EQ(Inner.HiddenCount(), TouchingFaces(N)) << N;
    // A corner cubie touches three neighbours, so exactly three of its faces are inner, and
    // they are the ones whose normal points into the cube.
    const TPart& Corner = *Puzzle->FParts[0];
    const uint64_t Mask = Inner.HiddenMask(&Corner);
    int Hidden = 0;
    for (int k = 0; k < Corner.GetFaceCount(); ++k) {
      if (!IsMaskedFace(Mask, k)) continue;
      ++Hidden;
      const TVector Centre = Corner.GetFace(k)->GetVertex(0);
      EXPECT_LT(Corner.GetFace(k)->GetNorm().ScalarMult(Centre), N / 2.0L) << N << ": an outer face was hidden";
    }
    EXPECT_EQ(Hidden, 3) << N;
  }
}

TEST(InnerFaces, OnlyShownPartsPairUp) {
  auto Puzzle = MakeCube(3);
  std::vector<int> Shown = AllParts(*Puzzle);
  Shown.erase(Shown.begin() + 13);  // the core: its six neighbours keep the face towards it
  TInnerFaces Inner;
  Inner.Find(*Puzzle, Shown);
  EXPECT_EQ(Inner.HiddenCount(), TouchingFaces(3) - 12);
  EXPECT_EQ(Inner.HiddenMask(Puzzle->FParts[13].get()), 0u);
}

TEST(InnerFaces, ATurnShowsThePairsItTakesApart) {
  auto Puzzle = MakeCube(3);
  TInnerFaces Inner;
  Inner.Find(*Puzzle, AllParts(*Puzzle));
  Inner.Check();
  EXPECT_FALSE(Inner.Split()) << "nothing moved";
  // The whole puzzle turned: every pair still meets.
  Puzzle->Trans(TMatrix::GetRotateMatrix(TVector(1, 2, 3).Norm(), 0.7L));
  Inner.Check();
  EXPECT_FALSE(Inner.Split());
  EXPECT_EQ(Inner.HiddenCount(), TouchingFaces(3));
  TLayerFlags Layers(Puzzle->FAxes[0]->Layers.size(), false);
  Layers.back() = true;
  Puzzle->TransLayers(Puzzle->FAxes[0]->GetRotateMatrix(0.3L), 0, Layers);
  Inner.Check();
  EXPECT_TRUE(Inner.Split());
  // The nine cubies of the turning layer part from the nine behind them, the centre one too,
  // though its face only turns in its own plane.
  EXPECT_EQ(Inner.HiddenCount(), TouchingFaces(3) - 18);
  // Turned on to a quarter, the faces meet again, but stay shown until found anew.
  Puzzle->TransLayers(Puzzle->FAxes[0]->GetRotateMatrix(kPi / 2 - 0.3L), 0, Layers);
  Inner.Check();
  EXPECT_EQ(Inner.HiddenCount(), TouchingFaces(3) - 18);
  Inner.Find(*Puzzle, AllParts(*Puzzle));
  EXPECT_EQ(Inner.HiddenCount(), TouchingFaces(3));
}

// The 5x5x5 in engine TEngine, with or without inner faces.
template <class TEngine>
struct TScene : TCubeScene<TEngine> {
  explicit TScene(bool Skip) : TCubeScene<TEngine>([Skip](TEngine& E) { E.SetSkipInnerFaces(Skip); }) {}
  // Layer Layer of axis Axis turned by Degrees, told to the engine as a drag tells it.
  void Turn(int Axis, int Layer, TReal Degrees) {
    this->Engine.OnBeforePuzzleTurn(Axis);
    this->TurnLayers(Axis, {Layer}, Degrees);
  }
};

template <class TEngine>
void ExpectSamePixels() {
  for (const bool AntiAlias : {false, true}) {
    TGraphicsOptions::AntiAlias = AntiAlias;
    TScene<TEngine> Culled(true), Full(false);
    const auto Compare = [&](const std::string& Case) {
      Culled.Engine.PaintScene(Culled.Puzzle.get());
      Full.Engine.PaintScene(Full.Puzzle.get());
      EXPECT_EQ(DifferentPixels(Culled.Image, Full.Image), 0) << Case << (AntiAlias ? ", anti-aliased" : "");
    };
    Compare("at rest");
    EXPECT_EQ(Culled.Engine.InnerFaces().HiddenCount(), TouchingFaces(5)) << "nothing was left out";
    EXPECT_EQ(Full.Engine.InnerFaces().HiddenCount(), 0);
    for (auto* S : {&Culled, &Full}) S->Turn(0, 4, 25);
    Compare("outer layer mid-turn");
    EXPECT_EQ(Culled.Engine.InnerFaces().HiddenCount(), TouchingFaces(5) - 50);
    // Finished at a quarter turn, then the layer next to it of another axis half way.
    for (auto* S : {&Culled, &Full}) {
      S->Turn(0, 4, 65);
      S->Puzzle->PositionsInvalidate();
      S->Turn(1, 2, 40);
    }
    Compare("a middle layer mid-turn after a quarter turn");
    EXPECT_EQ(Culled.Engine.InnerFaces().HiddenCount(), TouchingFaces(5) - 100);
    for (auto* S : {&Culled, &Full}) {
      S->Turn(1, 2, -40);
      S->Puzzle->PositionsInvalidate();
      S->Puzzle->FParts[2]->SetVisible(false);
      S->Engine.ReCalc();
    }
    Compare("a part hidden");
    for (auto* S : {&Culled, &Full}) {
      S->Puzzle->FParts[2]->SetVisible(true);
      S->Engine.SetPartsFromTo(20, 80);
      S->Engine.ReCalc();
    }
    Compare("a part range");
  }
  TGraphicsOptions::AntiAlias = false;
}

TEST(InnerFaces, PainterFramesAreTheSameWithoutThem) { ExpectSamePixels<TBspGraphics>(); }

TEST(InnerFaces, ZBufferFramesAreTheSameWithoutThem) { ExpectSamePixels<TZBufferGraphics>(); }

TEST(InnerFaces, OpenGlFramesAreTheSameWithoutThem) {
  std::string Why;
  if (!TGlContext::IsSupported(&Why)) GTEST_SKIP() << "no off-screen OpenGL context here: " << Why;
  ExpectSamePixels<TOpenGlGraphics>();
}

}  // namespace
