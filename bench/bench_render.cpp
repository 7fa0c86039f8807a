// The painter engine at 1280x800: one frame of a 3x3x3 and a 7x7x7 (anti-aliasing off and on),
// picking and partitioning on the 7x7x7, and the floor the frames are compared with: QPainter
// filling and outlining the same projected polygons straight into the bitmap, nothing else.
// The z-buffer and OpenGL engines' frames of the same scenes stand beside them.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "geometry/uMatrix.h"
#include "model/uPuzzle.h"
#include "render/uBspGraphics.h"
#include "render/uOpenGlGraphics.h"
#include "render/uZBufferGraphics.h"
#include "support/PuzzleFixtures.h"

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 800;

// A cube turned as the program shows a fresh definition, with the viewer set back so the whole
// cube is in front of it and the zoom filling most of the picture.
struct TBenchScene {
  explicit TBenchScene(int N) : Puzzle(MakeCube(N)), Image(kWidth, kHeight, QImage::Format_RGB32) {
    for (const auto& [Axis, Degrees] : {std::pair{TVector(0, 0, 1), -30.0L}, std::pair{TVector(1, 0, 0), 20.0L}})
      Puzzle->Trans(TMatrix::GetRotateMatrix(Axis, Degrees * kPi / 180));
    const TReal R = N * std::sqrt(3.0L) / 2;
    Engine.d = 3 * R;
    Engine.Zoom = 0.4L * kHeight / R * (Engine.d - R) / Engine.d;
    Engine.Resize(kWidth, kHeight);
    Engine.SetBitmap(&Image);
    Engine.SetPuzzle(Puzzle.get());
    Engine.OnAfterPuzzleLoad();
  }
  std::unique_ptr<TPuzzle> Puzzle;
  QImage Image;
  TBspGraphics Engine;
};

void Frame(benchmark::State& State, int N, bool AntiAlias) {
  TBenchScene S(N);
  TGraphicsOptions::AntiAlias = AntiAlias;
  for (auto _ : State) {
    S.Engine.PaintScene(S.Puzzle.get());
    benchmark::DoNotOptimize(S.Image.constBits());
  }
  TGraphicsOptions::AntiAlias = false;
}

// The same visible faces, projected and coloured once, then only filled and outlined per frame.
void Floor(benchmark::State& State, int N) {
  TBenchScene S(N);
  struct TPoly {
    QPolygon Points;
    QColor Color;
  };
  std::vector<TPoly> Polys;
  for (const auto& Part : S.Puzzle->FParts)
    for (const auto& Face : Part->Faces()) {
      if (!S.Engine.IsFaceVisible(*Face, TVector())) continue;
      TPoly P;
      for (int i = 0; i < Face->GetVertexCount(); ++i) {
        const TVector V = S.Engine.GetPers(Face->GetVertex(i));
        P.Points << QPoint(static_cast<int>(std::lrint(V.x())), static_cast<int>(std::lrint(V.y())));
      }
      P.Color = QColor::fromRgb(ModelColorToRgb(S.Engine.FaceColor(*Face)));
      Polys.push_back(std::move(P));
    }
  const QColor Background = QColor::fromRgb(ModelColorToRgb(S.Engine.BackgroungColor));
  for (auto _ : State) {
    S.Image.fill(Background);
    QPainter Painter(&S.Image);
    Painter.setPen(Qt::black);
    for (const TPoly& P : Polys) {
      Painter.setBrush(P.Color);
      Painter.drawPolygon(P.Points);
    }
    Painter.end();
    benchmark::DoNotOptimize(S.Image.constBits());
  }
}

void BM_RenderFrame3x3x3(benchmark::State& State) { Frame(State, 3, false); }
void BM_RenderFrame7x7x7(benchmark::State& State) { Frame(State, 7, false); }
void BM_RenderFrameAA3x3x3(benchmark::State& State) { Frame(State, 3, true); }
void BM_RenderFrameAA7x7x7(benchmark::State& State) { Frame(State, 7, true); }
void BM_RenderFloor3x3x3(benchmark::State& State) { Floor(State, 3); }
void BM_RenderFloor7x7x7(benchmark::State& State) { Floor(State, 7); }

void BM_GetMouseParts7x7x7(benchmark::State& State) {
  TBenchScene S(7);
  int k = 0;
  for (auto _ : State) {
    // A few points across the cube, so hits and misses on every side are measured.
    S.Engine.GetMouseParts(S.Puzzle.get(), kWidth / 2 + (k % 5 - 2) * 60, kHeight / 2 + (k % 3 - 1) * 60);
    ++k;
    benchmark::DoNotOptimize(TSelection::MouseFace);
  }
}

void BM_CalcPartitioning7x7x7(benchmark::State& State) {
  TBenchScene S(7);
  int AxisNo = 0;
  for (auto _ : State) {
    S.Engine.CalcPartitioning(AxisNo);
    AxisNo = (AxisNo + 1) % 3;
    benchmark::DoNotOptimize(S.Engine.Bsp3().Root());
  }
}

// The z-buffer engine on the painter engine's scene: same puzzle, view and bitmap.
void ZBufferFrame(benchmark::State& State, int N, bool AntiAlias) {
  TBenchScene S(N);
  TZBufferGraphics Engine;
  Engine.d = S.Engine.d;
  Engine.Zoom = S.Engine.Zoom;
  Engine.Resize(kWidth, kHeight);
  Engine.SetBitmap(&S.Image);
  Engine.SetPuzzle(S.Puzzle.get());
  TGraphicsOptions::AntiAlias = AntiAlias;
  for (auto _ : State) {
    Engine.PaintScene(S.Puzzle.get());
    benchmark::DoNotOptimize(S.Image.constBits());
  }
  TGraphicsOptions::AntiAlias = false;
}

void BM_ZBufferFrame3x3x3(benchmark::State& State) { ZBufferFrame(State, 3, false); }
void BM_ZBufferFrame7x7x7(benchmark::State& State) { ZBufferFrame(State, 7, false); }
void BM_ZBufferFrameAA3x3x3(benchmark::State& State) { ZBufferFrame(State, 3, true); }
void BM_ZBufferFrameAA7x7x7(benchmark::State& State) { ZBufferFrame(State, 7, true); }

// The OpenGL engine on the same scene: a frame is drawing, reading the framebuffer back into
// the bitmap, and nothing else (its context and framebuffer are made by the first frame).
// EmptyRange: no part shown, so the frame is the clear and the read-back alone (the floor).
void OpenGlFrame(benchmark::State& State, int N, bool EmptyRange = false) {
  TBenchScene S(N);
  TOpenGlGraphics Engine;
  if (EmptyRange) Engine.SetPartsFromTo(1, 0);
  Engine.d = S.Engine.d;
  Engine.Zoom = S.Engine.Zoom;
  Engine.Resize(kWidth, kHeight);
  Engine.SetBitmap(&S.Image);
  Engine.SetPuzzle(S.Puzzle.get());
  Engine.PaintScene(S.Puzzle.get());
  if (!Engine.DrewWithOpenGl()) {
    State.SkipWithError("no off-screen OpenGL context");
    return;
  }
  for (auto _ : State) {
    Engine.PaintScene(S.Puzzle.get());
    benchmark::DoNotOptimize(S.Image.constBits());
  }
}

void BM_OpenGlFrame3x3x3(benchmark::State& State) { OpenGlFrame(State, 3); }
void BM_OpenGlFrame7x7x7(benchmark::State& State) { OpenGlFrame(State, 7); }
void BM_OpenGlFloor(benchmark::State& State) { OpenGlFrame(State, 3, true); }

}  // namespace

BENCHMARK(BM_RenderFrame3x3x3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderFrame7x7x7)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderFrameAA3x3x3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderFrameAA7x7x7)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderFloor3x3x3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderFloor7x7x7)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetMouseParts7x7x7)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CalcPartitioning7x7x7)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZBufferFrame3x3x3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZBufferFrame7x7x7)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZBufferFrameAA3x3x3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZBufferFrameAA7x7x7)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenGlFrame3x3x3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenGlFrame7x7x7)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenGlFloor)->Unit(benchmark::kMillisecond);
