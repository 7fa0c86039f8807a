// The OpenGL engine keeps the corners in GL buffers between frames and writes again only the
// parts that changed: its frames must be the ones sending every corner gives, pixel for pixel,
// and a drag must write only the turning layer.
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
#include "render/uGlContext.h"
#include "render/uOpenGlGraphics.h"
#include "render/RenderScene.h"

namespace {

// The 5x5x5 with the corners kept in GL buffers or sent every frame.
struct TScene : TCubeScene<TOpenGlGraphics> {
  explicit TScene(bool Keep) : TCubeScene([Keep](TOpenGlGraphics& E) { E.SetKeepBuffers(Keep); }) {}
  void Turn(int Axis, int Layer, TReal Degrees) { TurnLayers(Axis, {Layer}, Degrees); }
};

TEST(GlBuffers, FramesAreTheSameAndADragWritesOnlyItsLayer) {
  std::string Why;
  if (!TGlContext::IsSupported(&Why)) GTEST_SKIP() << "no off-screen OpenGL context here: " << Why;
  TScene Kept(true), Sent(false);
  const auto Both = [&](const std::function<void(TScene&)>& Do) {
    Do(Kept);
    Do(Sent);
  };
  const auto ExpectSame = [&](const std::string& Case) {
    Kept.Engine.PaintScene(Kept.Puzzle.get());
    Sent.Engine.PaintScene(Sent.Puzzle.get());
    ASSERT_TRUE(Kept.Engine.DrewWithOpenGl());
    EXPECT_GT(DifferentPixels(Kept.Image, QImage(Kept.Image.size(), QImage::Format_RGB32)), 1000) << Case;
    EXPECT_EQ(DifferentPixels(Kept.Image, Sent.Image), 0) << Case;
  };
  ExpectSame("at rest");
  EXPECT_EQ(Kept.Engine.Buffers().LastWrittenParts(), static_cast<int>(Kept.Puzzle->FParts.size()));
  ExpectSame("again");
  EXPECT_EQ(Kept.Engine.Buffers().LastWrittenParts(), 0) << "nothing moved";
  // Each layer of the 5x5x5 (125 cubies) holds 25 of them.
  for (const auto& [Layer, Parts] : {std::pair{4, 25}, std::pair{2, 25}}) {
    for (const TReal Step : {7.0L, 30.0L}) {
      Both([&](TScene& S) { S.Turn(0, Layer, Step); });
      ExpectSame("layer " + std::to_string(Layer) + " turning");
      EXPECT_EQ(Kept.Engine.Buffers().LastWrittenParts(), Parts) << Layer;
    }
  }
  const std::vector<std::pair<const char*, std::function<void(TScene&)>>> Changes = {
      {"stickers recoloured", [](TScene& S) {
         for (const auto& Part : S.Puzzle->FParts)
           for (int k = 0; k < Part->GetFaceCount(); ++k)
             if (Part->GetFace(k)->IsColored()) Part->GetFace(k)->Color = 0x00FF00;
       }},
      {"a part hidden", [](TScene& S) { S.Puzzle->FParts[3]->SetVisible(false); }},
      {"a part range", [](TScene& S) { S.Engine.SetPartsFromTo(10, 60); }},
      {"every part", [](TScene& S) { S.Engine.SetPartsFromTo(-1, -1); }},
      {"exploded", [](TScene& S) { S.Engine.SetExplode(40); }},
      {"the view turned", [](TScene& S) { S.Puzzle->Trans(TMatrix::GetRotateMatrix(TVector(0, 0, 1), 0.3L)); }},
  };
  for (const auto& [Name, Do] : Changes) {
    Both(Do);
    ExpectSame(Name);
  }
}

}  // namespace
