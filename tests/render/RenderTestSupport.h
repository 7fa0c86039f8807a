// A small scene for the engine tests: a puzzle shown by the painter engine in an off-screen
// bitmap, with the helpers to turn the view and to predict the colour of a face on screen.
#pragma once

#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <vector>

#include "geometry/uMatrix.h"
#include "model/uFace.h"
#include "model/uPuzzle.h"
#include "model/uSelection.h"
#include "render/uBspGraphics.h"
#include "support/PuzzleFixtures.h"

struct TRenderScene {
  // A far viewer (d = 10) keeps the perspective mild for puzzles larger than the usual unit size.
  TRenderScene(TPuzzle& APuzzle, int Width = 320, int Height = 320, TReal Zoom = 60, TReal d = 10)
      : Puzzle(APuzzle), Image(Width, Height, QImage::Format_RGB32) {
    Engine.d = d;
    Engine.Zoom = Zoom;
    Engine.Resize(Width, Height);
    Engine.SetBitmap(&Image);
    Engine.SetPuzzle(&Puzzle);
    Engine.OnAfterPuzzleLoad();
    Puzzle.OnTransLayers = [this](const T4x4Matrix& Mat, int, const TLayerFlags& Layers) {
      Engine.TransLayers(Mat, Layers);
    };
  }
  ~TRenderScene() { Puzzle.OnTransLayers = nullptr; }

  void Paint() { Engine.PaintScene(&Puzzle); }
  QRgb At(int x, int y) const { return Image.pixel(x, y) & 0xFFFFFF; }
  QRgb At(const TVector& Screen) const {
    return At(static_cast<int>(std::llrint(Screen.x())), static_cast<int>(std::llrint(Screen.y())));
  }

  // The whole puzzle turned about Z, then about X (degrees), as the main window turns a view.
  void TurnView(TReal ZDegrees, TReal XDegrees) {
    for (const auto& [Axis, Degrees] : {std::pair{TVector(0, 0, 1), ZDegrees}, std::pair{TVector(1, 0, 0), XDegrees}}) {
      const T4x4Matrix M = TMatrix::GetRotateMatrix(Axis, Degrees * kPi / 180);
      Puzzle.Trans(M);
      Engine.OnPuzzleTrans(M);
    }
  }

  // The flat-shaded colour the engine gives Face, as a pixel value.
  QRgb Expected(const TFace& Face) const {
    TReal Shade = 1 - (1 + Face.GetNorm().y()) * Engine.Lighting() / 10.0L;
    if (Shade < 0) Shade = 0;
    return ModelColorToRgb(TBspGraphics::BlendColor(Engine.FaceColor(Face), Engine.BackgroungColor, Shade)) & 0xFFFFFF;
  }

  TVector FaceCentre(const TFace& Face) const {
    TVector C;
    for (int i = 0; i < Face.GetVertexCount(); ++i) C = C + Face.GetVertex(i);
    return C / static_cast<TReal>(Face.GetVertexCount());
  }

  TPuzzle& Puzzle;
  TBspGraphics Engine;
  QImage Image;
};

// Picking sees what the part range draws: the hidden core of a 3x3x3 alone, or nothing for an
// empty range. For any engine's scene (a TScene(puzzle, width, height, zoom) with an Engine).
template <class TScene>
void ExpectPickingKeepsToThePartRange() {
  const struct {
    int From, To;
    int Picked;  // part number under the centre; -1 none
  } Cases[] = {{13, 13, 13}, {5, 3, -1}};
  for (const auto& C : Cases) {
    auto Puzzle = MakeCube(3);
    TScene S(*Puzzle, 160, 160, 30);
    S.Engine.Select(Puzzle.get(), 80, 80);
    ASSERT_NE(TSelection::MousePart, nullptr);
    EXPECT_NE(TSelection::MousePart, Puzzle->FParts[13].get()) << "the core is behind the front";
    S.Engine.SetPartsFromTo(C.From, C.To);
    S.Engine.ReCalc();
    S.Engine.Select(Puzzle.get(), 80, 80);
    EXPECT_EQ(TSelection::MousePart, C.Picked < 0 ? nullptr : Puzzle->FParts[C.Picked].get()) << C.From << "-" << C.To;
    TSelection::Clear();
  }
}
