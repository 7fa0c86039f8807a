// Single boxes for hand-made scenes of the whole-puzzle operations and the solved rules, on top
// of the shared cube fixtures.
#pragma once

#include <memory>

#include "support/PuzzleFixtures.h"

namespace shapes {

// Face positions of a fixture box, in its colour order.
enum TSide { sXPlus, sXMinus, sYPlus, sYMinus, sZPlus, sZMinus };

// A box of edge Size centred on Centre.
inline std::unique_ptr<TPart> MakeCubie(const TVector& Centre, TReal Size = 1, const TBoxColors& Colors = kNoColors) {
  const TVector Half(Size / 2, Size / 2, Size / 2);
  return MakeBox(Centre - Half, Centre + Half, Colors);
}

}  // namespace shapes
