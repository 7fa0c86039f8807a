// scramble and solve: random-state scrambles and solutions of puzzles with a model, printed in
// the puzzle's notation; also the random-scramble play step and what info tells of the model.
#include <chrono>
#include <ostream>
#include <vector>

#include "analysis/uAnalysisMoves.h"
#include "analysis/uBuildBudget.h"
#include "analysis/uPositions.h"
#include "analysis/uPuzzleModel.h"
#include "analysis/uRandomState.h"
#include "analysis/uSolver.h"
#include "cli/cliCommon.h"
#include "geometry/uErrors.h"
#include "geometry/uUtils.h"
#include "model/uPuzzle.h"
#include "notation/uNotationPrinter.h"
#include "script/uScript.h"

namespace cli {

namespace {

// The steady clock never goes back, so a change of the system time cannot spoil a measurement.
double MillisecondsSince(std::chrono::steady_clock::time_point Start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - Start).count();
}

// The model of the puzzle's definition, or an error naming the file and the reason.
TPuzzleModel RequireModel(const TPuzzle& Puzzle) {
  TModelResult Result = ModelOfDefinition(Puzzle, LoadPuzzle);
  if (!Result.Model) throw EQuorvexError(Puzzle.Header.FileName + ": no permutation model: " + Result.Reason);
  return std::move(*Result.Model);
}

std::string Printed(const TPuzzleModel& Model, const TNotation& Notation, const TMoveList& Moves) {
  return PrintMoves(Notation, ToNotationSequence(Model, Notation, Moves));
}

// "--table-memory MB" and "--table-time SECONDS": what the solver's tables may take.
TBuildBudget BudgetOf(TArgs& Args) {
  // An option left out keeps TBuildBudget's own default. Both options are taken out of Args here,
  // so this has to run before Positionals, which refuses any long option still in the list.
  TBuildBudget Budget;
  if (Args.Has("table-memory")) {
    const int32_t Mb = ParseCount(Args.Option("table-memory"), "--table-memory");
    if (Mb < 1) throw TUsageError{"--table-memory needs at least 1 (megabytes)"};
    // Widened before the shift: 2048 MB is 2147483648 bytes, one more than a 32-bit int holds.
    Budget.MaxBytes = static_cast<size_t>(Mb) << 20;
  }
  if (Args.Has("table-time")) {
    const double Seconds = ParseNumber(Args.Option("table-time"), "--table-time");
    if (Seconds <= 0 || Seconds > 1e6) throw TUsageError{"--table-time needs a number of seconds above 0"};
    // Rounds to the nearest millisecond: 1.2346 seconds becomes 1234.6, then 1235.1 with the half
    // added, and is cut to 1235.
    Budget.MaxMs = static_cast<int64_t>(Seconds * 1000 + 0.5);
  }
  return Budget;
}

// Runs Work, a solver's building and use; a budget passed names the file and how to give more.
template <typename TWork>
auto WithinBudget(const std::string& FileName, TWork&& Work) {
  // Only ETooBigForSolver is reworded; other exceptions pass through unchanged. Whatever Work
  // returns is handed on to the caller.
  try {
    return Work();
  } catch (const ETooBigForSolver& E) {
    throw EQuorvexError(FileName + ": too big for the solver: " + E.what() +
                        " (--table-memory MB and --table-time SECONDS set the budget)");
  }
}

}  // namespace

TModelSummary SummarizeModel(const TPuzzle& Puzzle) {
  TModelSummary S;
  TModelResult Result = ModelOfDefinition(Puzzle, LoadPuzzle);
  // A puzzle without a model is an ordinary answer here, with the reason kept for display, whereas
  // RequireModel raises.
  if (!Result.Model) {
    S.Reason = Result.Reason;
    return S;
  }
  S.HasModel = true;
  // Each turn counts once per direction, so a model with 9 turns reports 18.
  S.BasicTurns = 2 * Result.Model->Turns.size();
  const TPositionCount Count = CountPositions(*Result.Model);
  // Kept as decimal text because the count can outgrow 64 bits: a 3x3x3 cube already has
  // 43252003274489856000 positions.
  S.Positions = Count.Positions.get_str();
  S.LookAlikeApart = Count.LookAlikeApart;
  return S;
}

// Works out the whole scramble before touching the puzzle, so a budget passed leaves it as it was.
// The moves are then made one by one; if one is refused, those before it stay made.
bool RandomScrambleStep(TPuzzle& Puzzle) {
  const TPuzzleModel Model = RequireModel(Puzzle);
  const TScramble S = WithinBudget(Puzzle.Header.FileName, [&] {
    // No options reach this step, so the meter runs on its defaults. The chain and the solver
    // report to the same meter.
    TBuildMeter Meter;
    const TStabChain Whole = WholeGroupChain(Model, {}, &Meter);
    const TSolver Solver(Model, &Meter);
    return RandomScramble(Solver, Whole, TUtils::Random());
  });
  for (const TAnalysisMove& M : S.Moves)
    if (!ApplyAnalysisMove(Puzzle, Model, M)) return false;
  return true;
}

int RunScramble(TArgs Args, std::ostream& Out) {
  const bool Json = Args.Flag("json");
  // Seeding has to come before the first random draw below, or --seed would not govern the
  // scrambles.
  ApplySeed(Args);
  // A count of 0 is accepted and prints "[]" with --json, otherwise nothing.
  const int32_t Count = Args.Has("count") ? ParseCount(Args.Option("count"), "--count") : 1;
  const TBuildBudget Budget = BudgetOf(Args);
  const auto Pos = Args.Positionals();
  if (Pos.size() != 1) throw TUsageError{"scramble takes one FILE"};
  auto Puzzle = LoadPuzzle(Pos[0]);
  const TPuzzleModel Model = RequireModel(*Puzzle);
  const TNotation Notation = NotationOf(*Puzzle, LoadPuzzle);
  // Every scramble is made before any is printed: a budget passed midway prints none.
  const std::vector<TScramble> Scrambles = WithinBudget(Pos[0], [&] {
    TBuildMeter Meter(Budget);
    // The chain and the solver are built once and serve all Count scrambles; only the draw and its
    // solution are repeated.
    const TStabChain Whole = WholeGroupChain(Model, {}, &Meter);
    const TSolver Solver(Model, &Meter);
    std::vector<TScramble> Made;
    for (int32_t i = 0; i < Count; ++i) Made.push_back(RandomScramble(Solver, Whole, TUtils::Random()));
    return Made;
  });
  if (Json) Out << "[";
  for (size_t i = 0; i < Scrambles.size(); ++i) {
    const std::string Text = Printed(Model, Notation, Scrambles[i].Moves);
    if (Json)
      Out << (i ? "," : "") << "{\"moves\":" << JsonString(Text) << ",\"length\":" << Scrambles[i].Moves.size()
          << "}";
    else
      Out << Text << "\n";
  }
  if (Json) Out << "]\n";
  return kOk;
}

// Plays the steps given after FILE, reads the resulting state against the model, and prints a
// solution of that state. The puzzle itself is not turned by the solution.
int RunSolve(TArgs Args, std::ostream& Out) {
  const bool Json = Args.Flag("json");
  ApplySeed(Args);
  const TBuildBudget Budget = BudgetOf(Args);
  const auto Pos = Args.Positionals();
  if (Pos.empty()) throw TUsageError{"solve needs a FILE"};
  auto Puzzle = LoadPuzzle(Pos[0]);
  TPuzzle& P = *Puzzle;
  // Comes before the steps, so that script code run by them finds the interactive functions
  // already off.
  SharedScript().DisableInteractiveFunctions();
  const TPuzzleModel Model = RequireModel(P);
  const std::vector<std::string> Steps(Pos.begin() + 1, Pos.end());
  for (size_t i = 0; i < Steps.size(); ++i) {
    // RunPlayStep moves i to the last word of its step and the loop then goes one further: a
    // two-word step at 0 leaves i at 1, and the next starts at 2. Start keeps the first word for
    // the message.
    const size_t Start = i;
    if (!RunPlayStep(P, Steps, i)) throw EQuorvexError("the puzzle refused the step '" + Steps[Start] + "'");
  }
  const std::optional<TPerm> State = ReadState(Model, P);
  if (!State) throw EQuorvexError(Pos[0] + ": the stickers are not on their places (a turn left half made?)");
  double BuildMs = 0, SolveMs = 0;
  const TMoveList Moves = WithinBudget(Pos[0], [&] {
    // Building and solving are timed apart, as the tables are a cost separate from the search.
    // Both times are written through the captured references and stay 0 until their stage ends.
    const auto BuildStart = std::chrono::steady_clock::now();
    TBuildMeter Meter(Budget);
    const TSolver Solver(Model, &Meter);
    BuildMs = MillisecondsSince(BuildStart);
    const auto SolveStart = std::chrono::steady_clock::now();
    TMoveList Solution = Solver.Solve(*State);
    SolveMs = MillisecondsSince(SolveStart);
    return Solution;
  });
  const std::string Text = Printed(Model, NotationOf(P, LoadPuzzle), Moves);
  // Counts layer moves only, so it can be smaller than the list: 20 layer moves and one rotation
  // give 20 against a size of 21, and the text output then adds "and whole-puzzle rotations".
  const size_t Length = LayerMoveCount(Model, Moves);
  if (Json) {
    Out << "{\"moves\":" << JsonString(Text) << ",\"length\":" << Length << ",\"solveMs\":" << JsonNumber(SolveMs)
        << ",\"buildMs\":" << JsonNumber(BuildMs) << "}\n";
    return kOk;
  }
  Out << "Solution: " << Text << "\n"
      << "Length:   " << Length << " moves" << (Length != Moves.size() ? " and whole-puzzle rotations" : "") << "\n"
      << "Time:     " << JsonNumber(SolveMs) << " ms (solver built in " << JsonNumber(BuildMs) << " ms)\n";
  return kOk;
}

}  // namespace cli
