// The tree of moves a notation text stands for, whatever letters it was written with: a leaf is
// one turn of some layers of one axis, a group repeats and inverts the moves it holds. The parser
// builds it, the printer writes it back, Flatten unrolls it into the turns to make. Plain values:
// a tree owns its nodes.
#pragma once

#include <cstdint>
#include <vector>

#include "model/uAxis.h"

// What a move's amount counts. The cube letters count quarter turns, whatever the layers' steps;
// every other name counts the stops of the turning layers, from where they stand.
enum class TMoveUnit : int8_t { Quarter, Stop };

struct TMove {
  int32_t AxisNo = 0;
  // One flag per layer of the axis, layer 0 at the negative end; the closure is not applied.
  TLayerFlags Layers;
  // Signed like the model's angles: positive turns counter-clockwise seen from the positive end.
  int32_t Amount = 0;
  TMoveUnit Unit = TMoveUnit::Stop;

  bool operator==(const TMove&) const = default;
};

struct TMoveNode {
  // A group runs Children Repeat times, all of it backwards when Inverse; a leaf is Move.
  bool IsGroup = false;
  TMove Move;
  std::vector<TMoveNode> Children;
  int32_t Repeat = 1;
  bool Inverse = false;

  bool operator==(const TMoveNode&) const = default;
};

using TMoveSequence = std::vector<TMoveNode>;

// A flattened sequence longer than this is refused: a few nested repetitions would otherwise
// ask for more turns than a lifetime of watching.
inline constexpr int64_t kMaxFlatMoves = 100000;

TMoveNode LeafNode(const TMove& Move);
TMove Inverted(TMove Move);
// The number of turns Flatten would give, stopping to count once past kMaxFlatMoves.
int64_t FlatLength(const TMoveSequence& Sequence);
int64_t FlatLength(const TMoveNode& Node);
// The turns in the order they are made. Callers bound the length with FlatLength first.
std::vector<TMove> Flatten(const TMoveSequence& Sequence);
