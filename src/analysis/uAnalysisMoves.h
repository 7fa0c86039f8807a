// The moves of the analysis: a basic turn of a model made a number of stops, with the word
// arithmetic the group algorithms need (inverse, shortening) and the two ways out to the rest of
// the program: the notation's move (axis, layers, signed amount) that the printer writes and the
// puzzle applies, and the applying itself.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "analysis/uPerm.h"
#include "notation/uMoves.h"

class TPuzzle;
class TPuzzleModel;
class TNotation;

struct TAnalysisMove {
  // Index into the model's turns.
  int32_t Turn = 0;
  // Stops, counter-clockwise seen from the axis' positive end; never 0, at most half the turn's order.
  int32_t Amount = 1;
  bool operator==(const TAnalysisMove&) const = default;
};

using TMoveList = std::vector<TAnalysisMove>;

// Every move of each layer turn once: amounts 1 .. order/2 and their negatives (a half turn once).
TMoveList AllLayerMoves(const TPuzzleModel& Model);
TPerm MovePerm(const TPuzzleModel& Model, const TAnalysisMove& Move);
// The permutation a sequence of moves makes, from the identity.
TPerm WordPerm(const TPuzzleModel& Model, const TMoveList& Moves);
TMoveList InvertWord(const TMoveList& Moves);
// Shortens a word without changing what it does: moves of one axis commute, so within a run of
// them the moves of one turn add up (and vanish at a full turn); each run is written in turn order.
TMoveList ReduceWord(const TPuzzleModel& Model, const TMoveList& Moves);
// The number of moves that are not whole-puzzle rotations.
size_t LayerMoveCount(const TPuzzleModel& Model, const TMoveList& Moves);

// The notation's move: quarter turns on a cube whose turn is a whole number of them, else stops.
TMove ToNotationMove(const TPuzzleModel& Model, const TNotation& Notation, const TAnalysisMove& Move);
TMoveSequence ToNotationSequence(const TPuzzleModel& Model, const TNotation& Notation, const TMoveList& Moves);
// Makes one move on the puzzle as a macro turn does (hooks, recording); false when refused.
bool ApplyAnalysisMove(TPuzzle& Puzzle, const TPuzzleModel& Model, const TAnalysisMove& Move);
