// The printer of move sequences: the tree of moves back to text in a puzzle's notation. It
// writes what a person would: the plain name where the layers are its own, "Rw" and "3Rw" for
// the outer layers of a cube, slices and rotations by their letters, otherwise the layer numbers
// counted from the nearer named end, and the generic "A<axis>±" only where no name fits. Its
// output always parses back to the same tree.
#pragma once

#include <string>

#include "notation/uMoves.h"
#include "notation/uNotation.h"

std::string PrintMove(const TNotation& Notation, const TMove& Move);
// Moves and groups separated by single blanks.
std::string PrintMoves(const TNotation& Notation, const TMoveSequence& Sequence);
