/*
 * Measures and unrolls move trees by recursion. FlatLength works from the repeat counts without
 * building a list, while Flatten has no limit of its own.
 */
#include "notation/uMoves.h"

#include <algorithm>

TMoveNode LeafNode(const TMove& Move) {
  TMoveNode Node;
  Node.Move = Move;
  return Node;
}

TMove Inverted(TMove Move) {
  Move.Amount = -Move.Amount;
  return Move;
}

int64_t FlatLength(const TMoveNode& Node) {
  if (!Node.IsGroup) return 1;
  const int64_t Inner = FlatLength(Node.Children);
  // An empty group gives no turns however often it repeats; leaving here also keeps the division
  // below from dividing by zero.
  if (Inner == 0) return 0;
  // Saturating: the product of nested repeats could overflow long before it matters.
  return Node.Repeat > (kMaxFlatMoves + 1) / Inner ? kMaxFlatMoves + 1 : Inner * Node.Repeat;
}

int64_t FlatLength(const TMoveSequence& Sequence) {
  int64_t Total = 0;
  for (const TMoveNode& Node : Sequence) Total = std::min(Total + FlatLength(Node), kMaxFlatMoves + 1);
  return Total;
}

namespace {

void AppendFlat(const TMoveNode& Node, std::vector<TMove>& Out) {
  if (!Node.IsGroup) {
    Out.push_back(Node.Move);
    return;
  }
  std::vector<TMove> Once;
  for (const TMoveNode& Child : Node.Children) AppendFlat(Child, Once);
  if (Node.Inverse) {
    // Going backwards means the last move first and each sign flipped: amounts 1, 2 become -2, -1.
    // Nested groups are already unrolled in Once.
    std::reverse(Once.begin(), Once.end());
    for (TMove& Move : Once) Move = Inverted(Move);
  }
  for (int32_t i = 0; i < Node.Repeat; ++i) Out.insert(Out.end(), Once.begin(), Once.end());
}

}  // namespace

std::vector<TMove> Flatten(const TMoveSequence& Sequence) {
  std::vector<TMove> Out;
  for (const TMoveNode& Node : Sequence) AppendFlat(Node, Out);
  return Out;
}
