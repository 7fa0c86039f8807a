// TSolvedChecker: answers whether the current puzzle counts as solved, by the rule the puzzle
// carries. It holds the puzzle without owning it; the owner points it at every newly loaded
// puzzle (SetPuzzle) and keeps the puzzle alive while the checker may be asked.
#pragma once

#include "model/uPuzzle.h"

class TSolvedChecker {
 public:
  explicit TSolvedChecker(TPuzzle* Puzzle = nullptr) : FPuzzle(Puzzle) {}

  void SetPuzzle(TPuzzle* Puzzle) { FPuzzle = Puzzle; }
  TPuzzle* Puzzle() const { return FPuzzle; }
  // Applies the puzzle's CheckSolvedProc; false without a puzzle.
  bool IsSolved() const;

 private:
  // Rules 2 and 7: the sticker-plane count equals the one the definition gives.
  bool HasSolvedPlaneCount() const;
  // Rule 5: the current layout matches a saved state.
  bool MatchesSavedState() const;

  TPuzzle* FPuzzle;
};
