// The tree of moves: how repetitions and inverses unroll, and the bound on their length.
#include <gtest/gtest.h>

#include "notation/uMoves.h"

namespace {

TMoveNode Leaf(int32_t Axis, int32_t Amount) { return LeafNode(TMove{Axis, {true, false}, Amount, TMoveUnit::Stop}); }

TMoveNode Group(std::vector<TMoveNode> Children, int32_t Repeat, bool Inverse) {
  TMoveNode Node;
  Node.IsGroup = true;
  Node.Children = std::move(Children);
  Node.Repeat = Repeat;
  Node.Inverse = Inverse;
  return Node;
}

// (axis, amount) of each flattened move.
std::vector<std::pair<int32_t, int32_t>> Flat(const TMoveSequence& Sequence) {
  std::vector<std::pair<int32_t, int32_t>> Out;
  for (const TMove& M : Flatten(Sequence)) Out.emplace_back(M.AxisNo, M.Amount);
  return Out;
}

}  // namespace

TEST(Moves, GroupsRepeatAndInvertTheirMoves) {
  using P = std::vector<std::pair<int32_t, int32_t>>;
  // (A B)2 = A B A B; (A B)' = B' A'; (A B2)2' = (B2' A') twice; nesting composes.
  EXPECT_EQ(Flat({Group({Leaf(0, 1), Leaf(1, -1)}, 2, false)}), (P{{0, 1}, {1, -1}, {0, 1}, {1, -1}}));
  EXPECT_EQ(Flat({Group({Leaf(0, 1), Leaf(1, -1)}, 1, true)}), (P{{1, 1}, {0, -1}}));
  EXPECT_EQ(Flat({Group({Leaf(0, 1), Leaf(1, 2)}, 2, true)}), (P{{1, -2}, {0, -1}, {1, -2}, {0, -1}}));
  EXPECT_EQ(Flat({Leaf(2, 1), Group({Group({Leaf(0, 1)}, 3, false), Leaf(1, 1)}, 1, true)}),
            (P{{2, 1}, {1, -1}, {0, -1}, {0, -1}, {0, -1}}));
}

TEST(Moves, LengthSaturatesAboveTheBound) {
  const TMoveNode Inner = Group({Leaf(0, 1), Leaf(1, 1)}, 1000, false);
  EXPECT_EQ(FlatLength(TMoveSequence{Inner}), 2000);
  // Nested repeats whose product would overflow any integer still count as "too long".
  TMoveNode Huge = Inner;
  for (int i = 0; i < 8; ++i) Huge = Group({Huge}, 9999, false);
  EXPECT_EQ(FlatLength(TMoveSequence{Huge}), kMaxFlatMoves + 1);
  EXPECT_EQ(FlatLength(TMoveSequence{}), 0);
}
