// Opening the solve statistics window on a long history: 100,000 solves of one puzzle in the
// database, read, reduced to the figures and the plot, put in the table and painted once.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <QApplication>
#include <QTableView>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <vector>

#include "records/uSolveStore.h"
#include "ui/uStatsForm.h"

namespace {

constexpr int kSolves = 100000;
const char* const kPuzzle = "Kestra's cube 3x3x3";

std::vector<TSolve> History() {
  std::mt19937 Random(7);
  std::vector<TSolve> Solves(kSolves);
  for (int i = 0; i < kSolves; ++i) {
    TSolve& S = Solves[i];
    S.Puzzle = kPuzzle;
    S.Session = "Default";
    S.Date = "2024-05-01T12:00:00Z";
    S.Scramble = "R U R' U' F2 D L2 B' " + std::to_string(i);
    S.TimeMs = 8000 + static_cast<int64_t>(Random() % 12000);
    const unsigned Roll = Random() % 100;
    S.Penalty = Roll < 3 ? TPenalty::Dnf : Roll < 8 ? TPenalty::PlusTwo : TPenalty::None;
    S.MoveCount = 55;
  }
  return Solves;
}

void BM_OpenStatisticsWindow100k(benchmark::State& State) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int Argc = 1;
  static char Name[] = "quorvex_bench";
  static char* Argv[] = {Name, nullptr};
  if (!QApplication::instance()) new QApplication(Argc, Argv);
  // The database is filled once for every repetition: importing 100,000 solves is not what is timed.
  static const std::filesystem::path Dir = [] {
    const auto D = std::filesystem::temp_directory_path() / ("quorvex_bench_stats_" + std::to_string(::getpid()));
    std::filesystem::create_directories(D);
    TSolveStore((D / "solves.db").string()).Import(History());
    std::atexit([] { std::filesystem::remove_all(std::filesystem::temp_directory_path() /
                                                 ("quorvex_bench_stats_" + std::to_string(::getpid()))); });
    return D;
  }();
  TSolveStore Store((Dir / "solves.db").string());
  for (auto _ : State) {
    TStatsForm Form(Store, kPuzzle, nullptr);
    Form.show();
    // One painted frame of the window, as the user first sees it.
    QApplication::processEvents();
    Form.grab();
    if (Form.SolvesModel()->rowCount() != kSolves) State.SkipWithError("the table is incomplete");
  }
}
BENCHMARK(BM_OpenStatisticsWindow100k)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
