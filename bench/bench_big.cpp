// Big puzzles: loads of cube documents generated from the shipped 7x7x7 with N changed (N = 3,
// 7, 20, 40), the default scramble of the generated 3x3x3, 7x7x7 and 20x20x20, and a drag frame
// of the 20x20x20 and the 40x40x40 in each engine at the window's size (1076x615): the turning
// layer moved by a few degrees, the engine told as the window tells it, the frame painted; the
// painter engine's drag frames also with every face drawn (inner faces included). The first
// frames of drags, with and without the turn prepared by the press, and the press itself.
#include <benchmark/benchmark.h>

#include <QImage>

#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include <unistd.h>

#include "files/uLibrary.h"
#include "geometry/uMatrix.h"
#include "geometry/uUtils.h"
#include "model/uPuzzle.h"
#include "puzzles/uPuzzleClasses.h"
#include "render/uBspGraphics.h"
#include "render/uOpenGlGraphics.h"
#include "render/uZBufferGraphics.h"
#include "support/CubeDocuments.h"

namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 1076;
constexpr int kHeight = 615;

// The generated documents live in one folder per process, removed at exit.
class TCubeFolder {
 public:
  TCubeFolder() : FPath(fs::temp_directory_path() / ("quorvex_bench_cubes_" + std::to_string(::getpid()))) {}
  ~TCubeFolder() {
    std::error_code Ec;
    fs::remove_all(FPath, Ec);
  }
  const std::string& Document(int N) {
    auto It = FFiles.find(N);
    if (It == FFiles.end()) It = FFiles.emplace(N, WriteCubeDocument(QUORVEX_SOURCE_DIR, FPath.string(), N)).first;
    return It->second;
  }

 private:
  fs::path FPath;
  std::map<int, std::string> FFiles;
};

TCubeFolder& Cubes() {
  static TCubeFolder Folder;
  return Folder;
}

std::unique_ptr<TPuzzle> LoadCube(int N) {
  RegisterPuzzleClasses();
  return TLibrary::LoadPuzzleOfItsClass(Cubes().Document(N));
}

void LoadCubeDocument(benchmark::State& State, int N) {
  const std::string& File = Cubes().Document(N);
  RegisterPuzzleClasses();
  for (auto _ : State) {
    std::unique_ptr<TPuzzle> Puzzle = TLibrary::LoadPuzzleOfItsClass(File);
    benchmark::DoNotOptimize(Puzzle->FParts.size());
  }
}

void BM_LoadCube3(benchmark::State& State) { LoadCubeDocument(State, 3); }
void BM_LoadCube7(benchmark::State& State) { LoadCubeDocument(State, 7); }
void BM_LoadCube20(benchmark::State& State) { LoadCubeDocument(State, 20); }
void BM_LoadCube40(benchmark::State& State) { LoadCubeDocument(State, 40); }

void ScrambleCubeDocument(benchmark::State& State, int N) {
  TUtils::SetRandomSeed(1);
  std::unique_ptr<TPuzzle> Puzzle = LoadCube(N);
  for (auto _ : State) {
    Puzzle->Scramble();
    State.PauseTiming();
    Puzzle->ClearState();
    State.ResumeTiming();
  }
}

void BM_ScrambleCube3(benchmark::State& State) { ScrambleCubeDocument(State, 3); }
void BM_ScrambleCube7(benchmark::State& State) { ScrambleCubeDocument(State, 7); }
void BM_ScrambleCube20(benchmark::State& State) { ScrambleCubeDocument(State, 20); }

// A loaded cube seen as the program shows it, in engine E at the window's size.
template <class TEngine>
struct TDragScene {
  explicit TDragScene(int N) : Puzzle(LoadCube(N)), Image(kWidth, kHeight, QImage::Format_RGB32) {
    for (const auto& [Axis, Degrees] : {std::pair{TVector(0, 0, 1), -30.0L}, std::pair{TVector(1, 0, 0), 20.0L}})
      Puzzle->Trans(TMatrix::GetRotateMatrix(Axis, Degrees * kPi / 180));
    const TReal R = std::sqrt(3.0L) / 2;
    Engine.d = 3 * R;
    Engine.Zoom = 0.4L * kHeight / R * (Engine.d - R) / Engine.d;
    Engine.Resize(kWidth, kHeight);
    Engine.SetBitmap(&Image);
    Engine.SetPuzzle(Puzzle.get());
    Engine.OnAfterPuzzleLoad();
    Puzzle->OnTransLayers = [this](const T4x4Matrix& M, int, const TLayerFlags& Layers) {
      Engine.TransLayers(M, Layers);
    };
  }
  std::unique_ptr<TPuzzle> Puzzle;
  QImage Image;
  TEngine Engine;
};

// One drag step: the outer layer of axis 0 turned a degree back or forth, then the frame.
template <class TEngine>
void DragFrame(benchmark::State& State, int N, bool SkipInnerFaces = true) {
  TDragScene<TEngine> S(N);
  S.Engine.SetSkipInnerFaces(SkipInnerFaces);
  TLayerFlags Layers(S.Puzzle->FAxes[0]->Layers.size(), false);
  Layers.back() = true;
  S.Engine.OnBeforePuzzleTurn(0);
  S.Engine.PaintScene(S.Puzzle.get());
  if constexpr (std::is_same_v<TEngine, TOpenGlGraphics>) {
    if (!S.Engine.DrewWithOpenGl()) {
      State.SkipWithError("no off-screen OpenGL context");
      return;
    }
  }
  int Step = 0;
  for (auto _ : State) {
    const TReal Angle = (Step++ % 2 ? -1 : 1) * kPi / 180;
    S.Puzzle->TransLayers(S.Puzzle->FAxes[0]->GetRotateMatrix(Angle), 0, Layers);
    S.Engine.PaintScene(S.Puzzle.get());
    benchmark::DoNotOptimize(S.Image.constBits());
  }
}

// The first frame of a drag of the same layer as the last drag's: the partition for the turning
// axis made; the still slabs are those of the last drag, so their images are kept.
void TurnStartFrame(benchmark::State& State, int N) {
  TDragScene<TBspGraphics> S(N);
  TLayerFlags Layers(S.Puzzle->FAxes[0]->Layers.size(), false);
  Layers.back() = true;
  int Step = 0;
  for (auto _ : State) {
    const TReal Angle = (Step++ % 2 ? -1 : 1) * kPi / 180;
    S.Engine.OnBeforePuzzleTurn(0);
    S.Puzzle->TransLayers(S.Puzzle->FAxes[0]->GetRotateMatrix(Angle), 0, Layers);
    S.Engine.PaintScene(S.Puzzle.get());
    benchmark::DoNotOptimize(S.Image.constBits());
  }
}

// The first frame of a drag about another axis than the last turn's, after that turn: no slab of
// the last partition can be kept, so every slab tree is built.
void TurnStartFrameNewAxis(benchmark::State& State, int N) {
  TDragScene<TBspGraphics> S(N);
  int Step = 0;
  for (auto _ : State) {
    const int AxisNo = Step++ % 2;
    TLayerFlags Layers(S.Puzzle->FAxes[AxisNo]->Layers.size(), false);
    Layers.back() = true;
    S.Engine.OnBeforePuzzleTurn(AxisNo);
    S.Puzzle->TransLayers(S.Puzzle->FAxes[AxisNo]->GetRotateMatrix(kPi / 180), AxisNo, Layers);
    S.Engine.PaintScene(S.Puzzle.get());
    benchmark::DoNotOptimize(S.Image.constBits());
    // The turn taken back out of the timing, so each drag starts from the cube at rest.
    State.PauseTiming();
    S.Puzzle->TransLayers(S.Puzzle->FAxes[AxisNo]->GetRotateMatrix(-kPi / 180), AxisNo, Layers);
    State.ResumeTiming();
  }
}

// The first frame of a drag of the other outer layer of axis 0 than the last drag's: the last
// turn moved parts of the still slabs, so their images are drawn again (BM_TurnStartFrame drags
// the same layer each time, whose images stay valid from one drag to the next).
void TurnStartFrameOtherLayer(benchmark::State& State, int N) {
  TDragScene<TBspGraphics> S(N);
  int Step = 0;
  for (auto _ : State) {
    TLayerFlags Layers(S.Puzzle->FAxes[0]->Layers.size(), false);
    (Step++ % 2 ? Layers.front() : Layers.back()) = true;
    S.Engine.OnBeforePuzzleTurn(0);
    S.Puzzle->TransLayers(S.Puzzle->FAxes[0]->GetRotateMatrix(kPi / 180), 0, Layers);
    S.Engine.PaintScene(S.Puzzle.get());
    benchmark::DoNotOptimize(S.Image.constBits());
  }
}

// A drag of the outer layer of axis 0 by a degree and back, its frame drawn: afterwards no slab of
// the other axes' partitions holds, as after any turn of another axis.
void DragAxis0AndBack(TDragScene<TBspGraphics>& S) {
  TLayerFlags Layers(S.Puzzle->FAxes[0]->Layers.size(), false);
  Layers.back() = true;
  S.Engine.OnBeforePuzzleTurn(0);
  S.Puzzle->TransLayers(S.Puzzle->FAxes[0]->GetRotateMatrix(kPi / 180), 0, Layers);
  S.Engine.PaintScene(S.Puzzle.get());
  S.Puzzle->TransLayers(S.Puzzle->FAxes[0]->GetRotateMatrix(-kPi / 180), 0, Layers);
}

// The outer layers of axes 1 and 2 prepared, as a press on a face across axis 0 prepares them.
void PrepareAxes1And2(TDragScene<TBspGraphics>& S) {
  for (const int AxisNo : {1, 2}) {
    TLayerFlags Layers(S.Puzzle->FAxes[AxisNo]->Layers.size(), false);
    Layers.back() = true;
    S.Engine.PrepareTurn(AxisNo, Layers);
  }
}

// What a press costs after a turn of another axis: both turns it may start prepared.
void PressPrepare(benchmark::State& State, int N) {
  TDragScene<TBspGraphics> S(N);
  for (auto _ : State) {
    State.PauseTiming();
    DragAxis0AndBack(S);
    State.ResumeTiming();
    PrepareAxes1And2(S);
  }
}

// The first frame of a drag about axis 1 after a turn of axis 0, the press having prepared it.
void TurnStartFramePrepared(benchmark::State& State, int N) {
  TDragScene<TBspGraphics> S(N);
  TLayerFlags Layers(S.Puzzle->FAxes[1]->Layers.size(), false);
  Layers.back() = true;
  for (auto _ : State) {
    State.PauseTiming();
    DragAxis0AndBack(S);
    PrepareAxes1And2(S);
    State.ResumeTiming();
    S.Engine.OnBeforePuzzleTurn(1);
    S.Puzzle->TransLayers(S.Puzzle->FAxes[1]->GetRotateMatrix(kPi / 180), 1, Layers);
    S.Engine.PaintScene(S.Puzzle.get());
    benchmark::DoNotOptimize(S.Image.constBits());
    State.PauseTiming();
    S.Puzzle->TransLayers(S.Puzzle->FAxes[1]->GetRotateMatrix(-kPi / 180), 1, Layers);
    State.ResumeTiming();
  }
}

void BM_TurnStartFrame20x20x20(benchmark::State& State) { TurnStartFrame(State, 20); }
void BM_TurnStartFrameOtherLayer40x40x40(benchmark::State& State) { TurnStartFrameOtherLayer(State, 40); }
void BM_PressPrepare40x40x40(benchmark::State& State) { PressPrepare(State, 40); }
void BM_TurnStartFramePrepared40x40x40(benchmark::State& State) { TurnStartFramePrepared(State, 40); }
void BM_TurnStartFrameNewAxis20x20x20(benchmark::State& State) { TurnStartFrameNewAxis(State, 20); }
void BM_TurnStartFrameNewAxis40x40x40(benchmark::State& State) { TurnStartFrameNewAxis(State, 40); }
void BM_TurnStartFrame40x40x40(benchmark::State& State) { TurnStartFrame(State, 40); }
void BM_DragFrame20x20x20(benchmark::State& State) { DragFrame<TBspGraphics>(State, 20); }
void BM_DragFrame40x40x40(benchmark::State& State) { DragFrame<TBspGraphics>(State, 40); }
// The painter engine drawing every face as before inner faces were left out, for the ratio.
void BM_DragFrameAllFaces20x20x20(benchmark::State& State) { DragFrame<TBspGraphics>(State, 20, false); }
void BM_DragFrameAllFaces40x40x40(benchmark::State& State) { DragFrame<TBspGraphics>(State, 40, false); }
void BM_ZBufferDragFrame20x20x20(benchmark::State& State) { DragFrame<TZBufferGraphics>(State, 20); }
void BM_ZBufferDragFrame40x40x40(benchmark::State& State) { DragFrame<TZBufferGraphics>(State, 40); }
void BM_OpenGlDragFrame20x20x20(benchmark::State& State) { DragFrame<TOpenGlGraphics>(State, 20); }
void BM_OpenGlDragFrame40x40x40(benchmark::State& State) { DragFrame<TOpenGlGraphics>(State, 40); }

}  // namespace

BENCHMARK(BM_LoadCube3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadCube7)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadCube20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadCube40)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ScrambleCube3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScrambleCube7)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScrambleCube20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TurnStartFrame20x20x20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TurnStartFrame40x40x40)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TurnStartFrameNewAxis20x20x20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TurnStartFrameNewAxis40x40x40)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TurnStartFrameOtherLayer40x40x40)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PressPrepare40x40x40)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TurnStartFramePrepared40x40x40)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DragFrame20x20x20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DragFrame40x40x40)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DragFrameAllFaces20x20x20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DragFrameAllFaces40x40x40)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZBufferDragFrame20x20x20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZBufferDragFrame40x40x40)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenGlDragFrame20x20x20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenGlDragFrame40x40x40)->Unit(benchmark::kMillisecond);
