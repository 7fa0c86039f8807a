// Moves and the puzzle's turns, both ways. A move becomes a turn the way a definition's Turn does
// it: the layer closure first, then TPuzzle::MacroRotateLayers with its hooks, limits, snapping
// and recording, so special puzzle classes keep their rules. Quarter moves turn by exact quarter
// turns; stop moves count the stops of the moving layers from where they stand, so the same move
// may turn by different angles on a jumbling puzzle. A turn already made is read back into a move
// for the history. Nothing here is kept between calls; TSelection::Layers is used as the
// closure's scratch, as every turn does.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "model/uAxis.h"
#include "notation/uMoves.h"
#include "notation/uNotation.h"

class TPuzzle;

// One turn, as the window animates it.
struct TNotationTurn {
  int32_t AxisNo = 0;
  // After the layer closure.
  TLayerFlags Layers;
  // Counter-clockwise seen from the axis' positive end.
  TReal Angle = 0;
};

// The turn Move makes from where the puzzle stands; nullopt when the moving layers have no
// stop that far (or none at all). A move for another puzzle's axes raises EQuorvexError.
std::optional<TNotationTurn> ResolveMove(TPuzzle& Puzzle, const TMove& Move);
// Makes a resolved turn; false when the puzzle refused it or, its undo history being recorded,
// turned by another angle than asked (a limit, a forbidden direction). Resolving and making
// apart lets a caller show the turn before it is made.
bool MakeTurn(TPuzzle& Puzzle, const TNotationTurn& Turn);
// ResolveMove, then MakeTurn; false when either fails.
bool ApplyMove(TPuzzle& Puzzle, const TMove& Move);
// The flattened sequence in order, each move resolved where the one before left the puzzle, up to
// the first move that is refused; the number made.
size_t ApplyMoves(TPuzzle& Puzzle, const TMoveSequence& Sequence);
// The flattened moves made whole or not at all: each resolved where the one before left the
// puzzle; at the first one refused, every turn made since the call is undone and the redo history
// put back as it was, and Refusal says which move it was (numbered from 1). True when all were
// made. A puzzle that records no history cannot be put back: its turns made stay, as Refusal says.
// Going, when given, is asked before each move with the number made so far (for progress); false
// stops the sequence, which is then taken back as a refusal is.
bool ApplyMovesWhole(TPuzzle& Puzzle, const std::vector<TMove>& Moves, std::string& Refusal,
                     const std::function<bool(size_t Made)>& Going = {});
// Whether ApplyMovesWhole would make the moves whole, asked by making them and taking them all
// back: the puzzle and its histories end as they were either way. Lets an animation refuse a
// sequence before its first move shows. A puzzle that records no history cannot be tried: true.
bool TryMovesWhole(TPuzzle& Puzzle, const std::vector<TMove>& Moves, std::string& Refusal);
// The move a turn of the puzzle was: quarter turns on a cube when the angle is a whole number of
// them, else stops, counted on the layers as they now stand, so call it right after the turn.
// Nullopt for a turn of no angle or one that does not end on a stop.
std::optional<TMove> MoveFromTurn(const TNotation& Notation, const TPuzzle& Puzzle, int32_t AxisNo,
                                  const TLayerFlags& Layers, TReal Angle);
