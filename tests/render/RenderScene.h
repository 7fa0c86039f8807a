// The 5x5x5 as the window shows it, drawn by engine TEngine into a 300x240 bitmap, for the render
// tests that compare two ways of drawing the same frame pixel for pixel.
#pragma once

#include <QImage>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "geometry/uMatrix.h"
#include "model/uPuzzle.h"
#include "support/PuzzleFixtures.h"

template <class TEngine>
struct TCubeScene {
  // Configure sets the engine up before the puzzle is handed to it.
  explicit TCubeScene(const std::function<void(TEngine&)>& Configure)
      : Puzzle(MakeCube(5)), Image(300, 240, QImage::Format_RGB32) {
    for (const auto& [Axis, Degrees] : {std::pair{TVector(0, 0, 1), -30.0L}, std::pair{TVector(1, 0, 0), 20.0L}})
      Puzzle->Trans(TMatrix::GetRotateMatrix(Axis, Degrees * kPi / 180));
    Configure(Engine);
    Engine.d = 15;
    Engine.Zoom = 25;
    Engine.Resize(Image.width(), Image.height());
    Engine.SetBitmap(&Image);
    Engine.SetPuzzle(Puzzle.get());
    Engine.OnAfterPuzzleLoad();
    // Told to the engine as a drag tells it.
    Puzzle->OnTransLayers = [this](const T4x4Matrix& M, int, const TLayerFlags& Layers) { Engine.TransLayers(M, Layers); };
  }
  // The flags of the layers LayerNos of axis Axis.
  TLayerFlags Flags(int Axis, const std::vector<int>& LayerNos) const {
    TLayerFlags Layers(Puzzle->FAxes[Axis]->Layers.size(), false);
    for (const int No : LayerNos) Layers[No] = true;
    return Layers;
  }
  // The layers LayerNos of axis Axis turned on by Degrees.
  void TurnLayers(int Axis, const std::vector<int>& LayerNos, TReal Degrees) {
    Puzzle->TransLayers(Puzzle->FAxes[Axis]->GetRotateMatrix(Degrees * kPi / 180), Axis, Flags(Axis, LayerNos));
  }
  // Another puzzle in the scene's place, handed to the engine as a load does.
  void Replace(std::unique_ptr<TPuzzle> Other) {
    Puzzle = std::move(Other);
    Puzzle->OnTransLayers = [this](const T4x4Matrix& M, int, const TLayerFlags& Layers) { Engine.TransLayers(M, Layers); };
    Engine.SetPuzzle(Puzzle.get());
    Engine.OnAfterPuzzleLoad();
  }
  std::unique_ptr<TPuzzle> Puzzle;
  QImage Image;
  TEngine Engine;
};

inline int DifferentPixels(const QImage& A, const QImage& B) {
  int Count = 0;
  for (int y = 0; y < A.height(); ++y)
    for (int x = 0; x < A.width(); ++x) Count += (A.pixel(x, y) & 0xFFFFFF) != (B.pixel(x, y) & 0xFFFFFF);
  return Count;
}
