// Move notation: a 1,000-move sequence read and made at once on a 3x3x3, as the moves panel and
// `play ... moves` do.
#include <benchmark/benchmark.h>

#include "model/uPuzzle.h"
#include "notation/uNotationParser.h"
#include "notation/uNotationTurns.h"
#include "notation/uPuzzleNotation.h"
#include "notation/uStartView.h"
#include "support/PuzzleFixtures.h"

namespace {

void BM_ParseAndApply1000Moves3x3x3(benchmark::State& State) {
  auto Puzzle = MakeCube(3);
  const TNotation Notation = BuildNotation(*Puzzle, StartViewMatrix(), "");
  std::string Text;
  const char* Moves[] = {"R", "U'", "F2", "L", "D'", "B", "Rw", "M'", "x", "2R", "E", "S'"};
  for (int i = 0; i < 1000; ++i) Text += std::string(Moves[i % 12]) + " ";
  for (auto _ : State) {
    const size_t Made = ApplyMoves(*Puzzle, ParseMoves(Text, Notation));
    if (Made != 1000) State.SkipWithError("a move was refused");
    State.PauseTiming();
    Puzzle->ClearState();  // keeps the history from growing across iterations
    State.ResumeTiming();
  }
}

}  // namespace

BENCHMARK(BM_ParseAndApply1000Moves3x3x3)->Unit(benchmark::kMillisecond);
