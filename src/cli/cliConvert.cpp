// convert IN OUT: between definition documents and saved states, by extension.
#include <ostream>

#include "cli/cliCommon.h"
#include "model/uPuzzle.h"

namespace cli {

int RunConvert(TArgs Args, std::ostream& Out) {
  const auto Pos = Args.Positionals();
  if (Pos.size() != 2) throw TUsageError{"convert takes IN and OUT"};
  auto Puzzle = LoadPuzzle(Pos[0]);
  SavePuzzle(*Puzzle, Pos[1]);
  Out << Pos[0] << " -> " << Pos[1] << "\n";
  return kOk;
}

}  // namespace cli
