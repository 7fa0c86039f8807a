// The solved check the main window runs after every turn, on a big cube.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "model/uPuzzle.h"
#include "model/uPuzzleUtils.h"
#include "model/uSolvedChecker.h"

namespace {

// An N×N×N cube built the way a definition builds one: a coloured box, three quarter-turn
// axes cut between the cubies, split along every cutting plane, the inner cubies removed.
std::unique_ptr<TPuzzle> MakeBuiltCube(int N) {
  auto Puzzle = std::make_unique<TPuzzle>();
  const TReal h = N / TReal(2);
  auto Box = std::make_unique<TPart>();
  for (int i = 0; i < 8; ++i) Box->AddVertex({i & 1 ? h : -h, i & 2 ? h : -h, i & 4 ? h : -h});
  const int32_t Sides[6][4] = {{1, 3, 7, 5}, {0, 4, 6, 2}, {2, 6, 7, 3}, {0, 1, 5, 4}, {4, 5, 7, 6}, {0, 2, 3, 1}};
  const TColor Colors[6] = {0x0000FF, 0x0080FF, 0xFFFFFF, 0x00FFFF, 0x00FF00, 0xFF0000};
  for (int s = 0; s < 6; ++s) Box->AddFace({Sides[s][0], Sides[s][1], Sides[s][2], Sides[s][3]})->Color = Colors[s];
  Puzzle->FParts.push_back(std::move(Box));

  std::vector<TReal> Cuts;
  for (int k = 1; k < N; ++k) Cuts.push_back(k - h);
  for (const TVector& Direction : {TVector(1, 0, 0), TVector(0, 1, 0), TVector(0, 0, 1)}) {
    auto Axis = std::make_unique<TAxis>(Direction);
    Axis->CreateLayers(Cuts);
    for (auto& Layer : Axis->Layers) Layer->SetTurningAngle(kPi / 2);
    Puzzle->FAxes.push_back(std::move(Axis));
  }
  TPuzzleUtils::SplitByAxes(*Puzzle);
  TPuzzleUtils::RemoveGrayParts(*Puzzle);
  Puzzle->AfterLoadEvent();
  return Puzzle;
}

// The usual rule on a solved 7×7×7 (218 parts, 1308 faces, 294 stickers): a solved puzzle is
// the slowest case, since every sticker is looked at.
void BM_IsSolvedSameDirection7(benchmark::State& State) {
  const auto Puzzle = MakeBuiltCube(7);
  Puzzle->SetCheckSolvedProc(cspEachColorHasSameDirection);
  const TSolvedChecker Checker(Puzzle.get());
  if (!Checker.IsSolved()) State.SkipWithError("the cube is not solved");
  for (auto _ : State) benchmark::DoNotOptimize(Checker.IsSolved());
  State.counters["parts"] = static_cast<double>(Puzzle->FParts.size());
}
BENCHMARK(BM_IsSolvedSameDirection7);

}  // namespace
