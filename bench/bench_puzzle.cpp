// Turning and scrambling on cubes built by the shared fixture: the scrambler's throughput on a
// small and a large cube, and a long run of instant turns taken back by undo.
#include <benchmark/benchmark.h>

#include "geometry/uUtils.h"
#include "model/uPuzzle.h"
#include "support/PuzzleFixtures.h"

namespace {

void ScrambleCube(benchmark::State& State, int N) {
  TUtils::SetRandomSeed(1);
  auto Puzzle = MakeCube(N);
  for (auto _ : State) {
    Puzzle->Scramble();
    State.PauseTiming();
    Puzzle->ClearState();  // keeps the history from growing across iterations
    State.ResumeTiming();
  }
}

void BM_Scramble3x3x3(benchmark::State& State) { ScrambleCube(State, 3); }
void BM_Scramble7x7x7(benchmark::State& State) { ScrambleCube(State, 7); }

void BM_RotateThenUndo1000(benchmark::State& State) {
  auto Puzzle = MakeCube(3);
  for (auto _ : State) {
    for (int i = 0; i < 1000; ++i) Puzzle->RotateLayer(i % 3, (i / 3) % 3, kPi / 2, false);
    while (Puzzle->Undo(false)) {
    }
    benchmark::DoNotOptimize(Puzzle->FParts.front()->Vertices().front());
  }
}

}  // namespace

BENCHMARK(BM_Scramble3x3x3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Scramble7x7x7)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RotateThenUndo1000)->Unit(benchmark::kMillisecond);
