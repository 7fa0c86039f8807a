// The recovery journal's cost per move: the record of one turn, appended after the turn the
// user made, on a 3x3x3 whose history grows as a long solve's does.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "files/uRecoveryJournal.h"
#include "model/uPuzzle.h"
#include "support/PuzzleFixtures.h"

namespace {

void BM_JournalRecord(benchmark::State& State) {
  std::string Dir = (std::filesystem::temp_directory_path() / "quorvex-journal-XXXXXX").string();
  if (!mkdtemp(Dir.data())) {
    State.SkipWithError("no temporary folder");
    return;
  }
  auto Puzzle = MakeCube(3);
  {
    TRecoveryJournal Journal(Dir + "/", "Recovery");
    Journal.Start(*Puzzle);
    int i = 0;
    for (auto _ : State) {
      State.PauseTiming();
      Puzzle->RotateLayer(i % 3, (i / 3) % 3, kPi / 2, false);
      ++i;
      State.ResumeTiming();
      Journal.Sync(*Puzzle);
    }
    Journal.Discard();
  }
  std::error_code Ec;
  std::filesystem::remove_all(Dir, Ec);
}

}  // namespace

BENCHMARK(BM_JournalRecord)->Unit(benchmark::kMicrosecond);
