// TMacro: a named move sequence of a puzzle, listed in the macro window and menus. The sequence
// is kept for display; macros are run from the definition document. Owned by the puzzle.
#pragma once

#include <string>

class TMacro {
 public:
  std::string Name;
  std::string Description;
  // A macro string naming the macros to run.
  std::string Sequence;

  bool operator==(const TMacro&) const = default;
};
