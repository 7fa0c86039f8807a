#include "model/uSolvedChecker.h"

#include "model/uPuzzleUtils.h"

bool TSolvedChecker::IsSolved() const {
  if (!FPuzzle) return false;
  TPuzzle& Puzzle = *FPuzzle;
  switch (Puzzle.CheckSolvedProc()) {
    case cspEachColorHasSameDirection:
      return TPuzzleUtils::CheckEachColorHasSingleDirection(Puzzle, false);
    case cspEachColorHasSameOrOppositeDirection:
      return TPuzzleUtils::CheckEachColorHasSingleDirection(Puzzle, true);
    case cspCountUniquePlanes:
      return HasSolvedPlaneCount();
    case cspEachFaceConsistsOfDifferentColors:
      return TPuzzleUtils::CheckEachFaceConsistsOfDifferentColors(Puzzle);
    case cspEachRowColDiagConsistsOfDifferentColors:
      return TPuzzleUtils::CheckEachRowColDiagConsistsOfDifferentColors(Puzzle);
    case cspCheckSavedStates:
      return MatchesSavedState();
    case cspEachPlaneHasOneColor:
      return TPuzzleUtils::CheckEachPlaneHasOneColor(Puzzle);
    case cspEachColorHasSameDirectionOrCountUniquePlanes:
      return TPuzzleUtils::CheckEachColorHasSingleDirection(Puzzle, false) || HasSolvedPlaneCount();
    case cspAdjoiningFacesHaveSameColors:
      return TPuzzleUtils::CheckAdjoiningFacesHaveSameColors(Puzzle);
    case cspEachRowColConsistsOfDifferentColors:
      return TPuzzleUtils::CheckEachRowColConsistsOfDifferentColors(Puzzle);
  }
  return false;
}

// A count the definition never set (0) is never met, even by a puzzle without stickers.
bool TSolvedChecker::HasSolvedPlaneCount() const {
  const int32_t Expected = FPuzzle->SolvedStates().UniquePlanes;
  return Expected > 0 && TPuzzleUtils::CountUniquePlanes(*FPuzzle) == Expected;
}

// A puzzle whose layout cannot be recorded (fewer than two axes) is not solved, although its
// empty layout would equal the empty states saved from it.
bool TSolvedChecker::MatchesSavedState() const {
  const auto& Saved = FPuzzle->SolvedStates().SolvedStates();
  if (Saved.empty()) return false;
  TSolvedState Current;
  if (!Current.CalcFromPuzzle(*FPuzzle)) return false;
  for (const auto& State : Saved)
    if (Current.CompareTo(*State)) return true;
  return false;
}
