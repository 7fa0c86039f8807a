// The statistics window's work on a long history: 100,000 results of one puzzle, with +2s and
// DNFs, reduced to the summary (best, worst, mean, deviation, current and best ao5 to ao100);
// once from a plain vector, once with the results read from the database first.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <random>
#include <vector>

#include "records/uSolveStats.h"
#include "records/uSolveStore.h"

namespace {

constexpr int kSolves = 100000;

std::vector<TSolve> History() {
  std::mt19937 Random(5);
  std::vector<TSolve> Solves(kSolves);
  for (int i = 0; i < kSolves; ++i) {
    TSolve& S = Solves[i];
    S.Puzzle = "Kestra's cube 3x3x3";
    S.Session = "Default";
    S.Date = "2024-05-01T12:00:00Z";
    S.Scramble = "R U R' U' F2 D L2 B' " + std::to_string(i);  // distinct, so no row counts as imported twice
    S.TimeMs = 8000 + static_cast<int64_t>(Random() % 12000);
    const unsigned Roll = Random() % 100;
    S.Penalty = Roll < 3 ? TPenalty::Dnf : Roll < 8 ? TPenalty::PlusTwo : TPenalty::None;
    S.MoveCount = 55;
  }
  return Solves;
}

void CheckAverages(const TSolveStats& Stats, benchmark::State& State) {
  if (Stats.Count != kSolves || !Stats.Averages.back().Best) State.SkipWithError("the statistics are incomplete");
}

void BM_Statistics100k(benchmark::State& State) {
  std::vector<TResultMs> Results;
  for (const TSolve& S : History()) Results.push_back(ResultOf(S));
  for (auto _ : State) {
    const TSolveStats Stats = ComputeStats(Results);
    benchmark::DoNotOptimize(Stats);
    CheckAverages(Stats, State);
  }
}
BENCHMARK(BM_Statistics100k)->Unit(benchmark::kMillisecond);

void BM_StatisticsFromDatabase100k(benchmark::State& State) {
  const auto Dir = std::filesystem::temp_directory_path() / ("quorvex_bench_records_" + std::to_string(::getpid()));
  std::filesystem::create_directories(Dir);
  {
    TSolveStore Store((Dir / "solves.db").string());
    Store.Import(History());
    for (auto _ : State) {
      const TSolveStats Stats = ComputeStats(Store.Results({"Kestra's cube 3x3x3", "Default"}));
      benchmark::DoNotOptimize(Stats);
      CheckAverages(Stats, State);
    }
  }
  std::filesystem::remove_all(Dir);
}
BENCHMARK(BM_StatisticsFromDatabase100k)->Unit(benchmark::kMillisecond);

}  // namespace
