// The analysis: building the permutation model, counting positions, and solving every shipped
// puzzle with a model from 20 random states (lengths and times reported as counters).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "analysis/uPositions.h"
#include "analysis/uPuzzleModel.h"
#include "analysis/uRandomState.h"
#include "analysis/uSolver.h"
#include "files/uLibrary.h"
#include "model/uPuzzle.h"
#include "puzzles/uPuzzleClasses.h"

namespace fs = std::filesystem;

namespace {

// The shipped library, beside this folder.
fs::path PuzzlesDir() { return fs::path(__FILE__).parent_path().parent_path() / "data" / "Puzzles"; }

std::unique_ptr<TPuzzle> Shipped(const std::string& RelName) {
  RegisterPuzzleClasses();
  return TLibrary::LoadPuzzleOfItsClass((PuzzlesDir() / RelName).string());
}

TPuzzleModel ModelOf(const std::string& RelName) {
  auto P = Shipped(RelName);
  return std::move(*BuildModel(*P).Model);
}

void BuildModelOf(benchmark::State& State, const std::string& RelName) {
  auto P = Shipped(RelName);
  for (auto _ : State) benchmark::DoNotOptimize(BuildModel(*P));
}

void BM_BuildModel3x3x3(benchmark::State& State) { BuildModelOf(State, "Cubes/cube3.xml"); }
void BM_BuildModelMegaminx(benchmark::State& State) { BuildModelOf(State, "Other shapes/megaminx.xml"); }
void BM_BuildModel7x7x7(benchmark::State& State) { BuildModelOf(State, "Cubes/cube7.xml"); }
BENCHMARK(BM_BuildModel3x3x3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildModelMegaminx)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildModel7x7x7)->Unit(benchmark::kMillisecond);

void BM_CountPositionsMegaminx(benchmark::State& State) {
  const TPuzzleModel Model = ModelOf("Other shapes/megaminx.xml");
  for (auto _ : State) benchmark::DoNotOptimize(CountPositions(Model));
}
BENCHMARK(BM_CountPositionsMegaminx)->Unit(benchmark::kMillisecond);

double Median(std::vector<double> V) {
  std::sort(V.begin(), V.end());
  return V.empty() ? 0 : (V[(V.size() - 1) / 2] + V[V.size() / 2]) / 2;
}

// Solver build, then 20 random states solved: the time of one iteration is the median solve;
// the counters give the build, the worst solve and the median and worst lengths.
void SolveShipped(benchmark::State& State, const std::string& RelName) {
  const TPuzzleModel Model = ModelOf(RelName);
  using TClock = std::chrono::steady_clock;
  for (auto _ : State) {
    const auto BuildStart = TClock::now();
    std::unique_ptr<TSolver> Built;
    try {
      // The budget a player's window has: a puzzle past it is reported, not measured.
      Built = std::make_unique<TSolver>(Model);
      Built->Solve(IdentityPerm(Model.Degree()));
    } catch (const ETooBigForSolver& E) {
      State.SkipWithError((std::string("too big for the solver: ") + E.what()).c_str());
      break;
    }
    const TSolver& Solver = *Built;
    const double BuildMs = std::chrono::duration<double, std::milli>(TClock::now() - BuildStart).count();
    const TStabChain Whole = WholeGroupChain(Model);
    std::mt19937 Rng(2026);
    std::vector<double> Lengths, Times;
    for (int k = 0; k < 20; ++k) {
      const TPerm Position = RandomPosition(Whole, Rng);
      const auto Start = TClock::now();
      const TMoveList Moves = Solver.Solve(Position);
      Times.push_back(std::chrono::duration<double>(TClock::now() - Start).count());
      Lengths.push_back(static_cast<double>(LayerMoveCount(Model, Moves)));
    }
    State.SetIterationTime(Median(Times));
    State.counters["build_ms"] = BuildMs;
    State.counters["worst_ms"] = *std::max_element(Times.begin(), Times.end()) * 1000;
    State.counters["median_len"] = Median(Lengths);
    State.counters["worst_len"] = *std::max_element(Lengths.begin(), Lengths.end());
    State.counters["optimal"] = Solver.IsOptimal() ? 1 : 0;
  }
}

// Every shipped document with a model, in one benchmark each.
int RegisterSolves() {
  const fs::path Root = PuzzlesDir();
  std::vector<std::string> Names;
  for (const auto& Entry : fs::recursive_directory_iterator(Root))
    if (Entry.is_regular_file() && Entry.path().extension() == ".xml")
      Names.push_back(fs::relative(Entry.path(), Root).generic_string());
  std::sort(Names.begin(), Names.end());
  for (const std::string& Name : Names) {
    auto P = Shipped(Name);
    if (!P || !BuildModel(*P).Model) continue;
    // One name per document, by its file name, so bench/targets.md can hold each to its own target.
    std::string Label = fs::path(Name).stem().string();
    std::replace_if(Label.begin(), Label.end(), [](char C) { return !std::isalnum(static_cast<unsigned char>(C)); }, '_');
    benchmark::RegisterBenchmark(("BM_Solve_" + Label).c_str(), [Name](benchmark::State& S) { SolveShipped(S, Name); })
        ->UseManualTime()
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
  }
  return 0;
}
const int kSolvesRegistered = RegisterSolves();

}  // namespace
