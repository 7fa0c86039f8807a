// TSolver: a way back to solved from any state of a puzzle with a model, for every such puzzle.
// It is a stabiliser chain of the group of the layer turns whose transversal elements are kept
// as short words of moves (Minkwitz's method): words are sifted through the chain, and at each
// level a word that reaches an orbit point more briefly than the one kept replaces it, the longer
// one sifting on. The table is filled from all short words, then from products of the entries
// kept, until every entry is known and a few rounds no longer shorten it. A state sifts through
// the table level by level, the inverse words of its transversal entries making the solution;
// the solution is then shortened by cancelling moves and by replacing stretches of it by shorter
// words that do the same. A state a few moves from solved is solved by search instead: words of
// two moves from it meet the kept short words, which finds its shortest way back.
// The solved state counts up to a whole-puzzle rotation: a state is first turned by each
// rotation into the group of the layer turns, and the shortest of the solutions wins (the
// rotation, if any, opens the solution). Rotations the puzzle can make win over those it
// cannot (about an axis with a fixed layer); states the puzzle reaches never need the latter.
// Small puzzles get the shortest solutions instead, from TOptimalSolver, as long as its search
// stays within a budget of positions; their table is built only when a search runs out of it,
// so a solver must not be shared between threads.
// Building takes from a few milliseconds (2x2x2) to seconds (big cubes); solving is fast, and a
// solver serves any number of states. Read-only after construction.
// Every build answers to a budget (TBuildBudget): the constructor's meter counts the chain and the
// tables and raises ETooBigForSolver past it (as soon as the chain shows the table cannot fit, or
// the first words show it cannot be filled in time) or EBuildStopped when stopped. A table built
// later, in Solve, gets the same budget afresh and raises the same way; a table whose build
// failed is never used: every later Solve that needs it raises again.
#pragma once

#include <cstdint>
#include <exception>
#include <optional>
#include <unordered_map>
#include <vector>

#include "analysis/uAnalysisMoves.h"
#include "analysis/uBuildBudget.h"
#include "analysis/uOptimalSolver.h"
#include "analysis/uPuzzleModel.h"
#include "analysis/uSchreierSims.h"

class TSolver {
 public:
  // Meter: what the building may spend (by default a meter of the default budget); it must
  // outlive the constructor only.
  explicit TSolver(const TPuzzleModel& Model, TBuildMeter* Meter = nullptr);

  const TPuzzleModel& Model() const { return FModel; }
  // Moves that take State back to solved, up to a turn of the whole puzzle: whole-puzzle
  // rotations first (often none), then layer moves. Empty for a solved state. State must be a state of the model's puzzle (ReadState or a
  // product of its turns).
  TMoveList Solve(const TPerm& State) const;
  // The average length of the table's entries per level, for benchmarks.
  double MeanEntryLength() const;
  // Whether Solve gives shortest solutions (within its search budget).
  bool IsOptimal() const { return FOptimal != nullptr; }

 private:
  struct TEntry {
    bool Known = false;
    TPerm Perm;
    TPerm Inv;
    TMoveList Word;
  };
  struct TRotation {
    TPerm Perm;
    TMoveList Word;
    bool Makeable = true;  // by the puzzle's own whole turns
  };

  // Builds the table of words on first use, with a meter of its own.
  void EnsureTable() const;
  void BuildTable(TBuildMeter& Meter);
  void Fill();
  // Replaces an entry, counting its bytes.
  void SetEntry(TEntry& Target, TEntry Entry);
  void FillGaps();
  // Sifts a word and what it does into the table from level Start on.
  void Sift(TMoveList Word, TPerm Perm, size_t Start);
  void Keep(size_t Level, TMoveList Word, TPerm Perm);
  bool TableFull() const;
  // Whether a level below Level has an orbit point without an entry.
  bool GapBelow(size_t Level) const;
  TMoveList SolveInGroup(TPerm State) const;
  // The shortest way back of a state a few moves from solved; nullopt for the others.
  std::optional<TMoveList> SolveNear(const TPerm& State) const;
  TMoveList Polish(TMoveList Moves) const;
  const TPerm& PermOf(const TAnalysisMove& Move) const;
  size_t TotalLength() const;
  void BuildShortWords();
  void BuildRotations();

  TPuzzleModel FModel;
  TStabChain FChain;
  std::vector<std::vector<TEntry>> FTable;
  // By level: the orbit points without an entry.
  std::vector<size_t> FGaps;
  TMoveList FMoves;
  // By move: the permutation of each layer move and of each rotation move.
  std::unordered_map<int64_t, TPerm> FMovePerms;
  size_t FLimit = 0;
  // Whether words past the limit sift on to deeper levels with gaps.
  bool FDeep = false;
  std::vector<TRotation> FRotations;
  // Every short word by what it does, the shortest kept; for polishing solutions.
  std::unordered_map<TPerm, TMoveList, TPermHash> FShortWords;
  std::unique_ptr<TOptimalSolver> FOptimal;
  // The budget of a table built later, and what the solver held before it.
  TBuildBudget FBudget;
  size_t FHeldBytes = 0;
  // While a table is being built, and the levels its words were sifted through.
  TBuildMeter* FMeter = nullptr;
  size_t FSteps = 0;
  mutable bool FBuilt = false;
  mutable std::exception_ptr FBuildFailure;
};
