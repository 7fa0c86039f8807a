// Shipped puzzles for the notation tests, loaded as the program loads them (their class, the
// post-load set-up), with the notation the program would give them.
#pragma once

#include <memory>
#include <string>

#include "files/uLibrary.h"
#include "geometry/uErrors.h"
#include "model/uPuzzle.h"
#include "notation/uNotation.h"
#include "notation/uPuzzleNotation.h"
#include "puzzles/uPuzzleClasses.h"

inline std::string ShippedFile(const std::string& RelName) {
  return std::string(QUORVEX_SOURCE_DIR) + "/data/Puzzles/" + RelName;
}

inline std::unique_ptr<TPuzzle> LoadDefinition(const std::string& FileName) {
  RegisterPuzzleClasses();
  std::unique_ptr<TPuzzle> Puzzle = TLibrary::LoadPuzzleOfItsClass(FileName);
  if (!Puzzle) throw EQuorvexError(FileName + ": does not load");
  return Puzzle;
}

struct TNotedPuzzle {
  std::unique_ptr<TPuzzle> Puzzle;
  TNotation Notation;
};

inline TNotedPuzzle LoadNoted(const std::string& FileName) {
  TNotedPuzzle Noted;
  Noted.Puzzle = LoadDefinition(FileName);
  Noted.Notation = NotationOf(*Noted.Puzzle, LoadDefinition);
  return Noted;
}
