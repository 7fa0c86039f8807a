// The group algorithms on small groups whose orders and members are known, before they meet a
// puzzle: permutation arithmetic, Schreier–Sims, uniform random elements, word shortening.
#include <gtest/gtest.h>

#include <map>
#include <random>

#include "analysis/uAnalysisMoves.h"
#include "analysis/uPerm.h"
#include "analysis/uPuzzleModel.h"
#include "analysis/uSchreierSims.h"

namespace {

// The cycle (a b c ...) on Degree points.
TPerm Cycle(size_t Degree, std::vector<uint16_t> Points) {
  TPerm P = IdentityPerm(Degree);
  for (size_t i = 0; i < Points.size(); ++i) P[Points[i]] = Points[(i + 1) % Points.size()];
  return P;
}

}  // namespace

TEST(Perm, ComposeReadsInTurnOrder) {
  const TPerm A = Cycle(3, {0, 1});  // swaps 0 and 1
  const TPerm B = Cycle(3, {1, 2});  // swaps 1 and 2
  // A first: 0 goes to 1, then B takes 1 to 2.
  EXPECT_EQ(Compose(A, B), (TPerm{2, 0, 1}));
  EXPECT_TRUE(IsIdentity(Compose(A, Inverse(A))));
  const TPerm C = Cycle(6, {0, 1, 2, 3});
  EXPECT_EQ(PermOrder(Compose(C, Cycle(6, {4, 5}))), 4);
  EXPECT_EQ(PermOrder(Cycle(6, {0, 1, 2})) , 3);
  EXPECT_EQ(PermPower(C, -1), Inverse(C));
  EXPECT_EQ(PermPower(C, 5), C);
  EXPECT_TRUE(IsOdd(C));
  EXPECT_FALSE(IsOdd(Cycle(6, {0, 1, 2})));
}

TEST(SchreierSims, OrdersOfKnownGroups) {
  struct TCase {
    const char* Name;
    size_t Degree;
    std::vector<TPerm> Generators;
    const char* Order;
  };
  const std::vector<TCase> Cases = {
      {"S8 from a transposition and an 8-cycle", 8, {Cycle(8, {0, 1}), Cycle(8, {0, 1, 2, 3, 4, 5, 6, 7})}, "40320"},
      {"A5 from two 3-cycles", 5, {Cycle(5, {0, 1, 2}), Cycle(5, {2, 3, 4})}, "60"},
      {"cyclic group of order 12", 7, {Compose(Cycle(7, {0, 1, 2, 3}), Cycle(7, {4, 5, 6}))}, "12"},
      {"trivial group", 4, {IdentityPerm(4)}, "1"},
      {"S20 x S3 on disjoint points", 23,
       {Cycle(23, {0, 1}), Cycle(23, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}),
        Cycle(23, {20, 21}), Cycle(23, {20, 21, 22})},
       "14597412049059840000"},
  };
  for (const TCase& C : Cases) {
    const TStabChain Chain(C.Degree, C.Generators, 1);
    EXPECT_EQ(Chain.Order().get_str(), C.Order) << C.Name;
    for (const TPerm& G : C.Generators) EXPECT_TRUE(Chain.Contains(G)) << C.Name;
  }
}

TEST(SchreierSims, MembershipAndAFullBase) {
  // A5 holds the even permutations of five points only.
  const TStabChain A5(5, {Cycle(5, {0, 1, 2}), Cycle(5, {2, 3, 4})}, 3);
  EXPECT_TRUE(A5.Contains(Compose(Cycle(5, {0, 1}), Cycle(5, {3, 4}))));
  EXPECT_FALSE(A5.Contains(Cycle(5, {0, 1})));
  // A base naming every point is kept in that order, and the order does not depend on it.
  const TStabChain Full(5, {Cycle(5, {0, 1, 2}), Cycle(5, {2, 3, 4})}, 3, {4, 3, 2, 1, 0});
  ASSERT_EQ(Full.Levels().size(), 5u);
  EXPECT_EQ(Full.Levels()[0].Base, 4);
  EXPECT_EQ(Full.Order(), 60);
}

TEST(SchreierSims, RandomElementsAreUniform) {
  // S4 has 24 elements: 24,000 draws give each about 1,000 times; a chi-square with 23 degrees
  // of freedom stays below 49.7 (p = 0.001) for a fair draw.
  const TStabChain S4(4, {Cycle(4, {0, 1}), Cycle(4, {0, 1, 2, 3})}, 5);
  std::mt19937 Rng(11);
  std::map<TPerm, int> Seen;
  const int Draws = 24000;
  for (int i = 0; i < Draws; ++i) {
    const TPerm P = S4.RandomElement(Rng);
    ASSERT_TRUE(S4.Contains(P));
    ++Seen[P];
  }
  ASSERT_EQ(Seen.size(), 24u);
  double Chi = 0;
  for (const auto& [P, n] : Seen) Chi += (n - 1000.0) * (n - 1000.0) / 1000.0;
  EXPECT_LT(Chi, 49.7);
}

TEST(Words, ReduceMergesAndCancelsMovesOfOneAxis) {
  // Three turns: two layers of axis 0 (order 4) and one of axis 1 (order 3).
  TPuzzleModel M;
  M.Places.resize(10);
  M.Turns.resize(3);
  M.Turns[0].AxisNo = 0;
  M.Turns[0].Order = 4;
  M.Turns[0].Perm = Cycle(10, {0, 1, 2, 3});
  M.Turns[1].AxisNo = 0;
  M.Turns[1].Order = 4;
  M.Turns[1].Perm = Cycle(10, {4, 5, 6, 7});
  M.Turns[2].AxisNo = 1;
  M.Turns[2].Order = 3;
  M.Turns[2].Perm = Cycle(10, {1, 8, 9});
  struct TCase {
    TMoveList In, Out;
  };
  const std::vector<TCase> Cases = {
      {{{0, 1}, {0, 1}}, {{0, 2}}},                    // two quarters make a half
      {{{0, 1}, {1, 1}, {0, -1}}, {{1, 1}}},           // across the other layer of the axis
      {{{0, 1}, {2, 1}, {0, -1}}, {{0, 1}, {2, 1}, {0, -1}}},  // another axis stands between
      {{{2, 1}, {2, 1}}, {{2, -1}}},                   // two thirds are a third back
      {{{1, 1}, {0, 2}, {1, -1}, {0, 2}}, {}},         // everything cancels
      {{{1, 1}, {0, 1}}, {{0, 1}, {1, 1}}},            // one order within a run of an axis
  };
  for (size_t i = 0; i < Cases.size(); ++i) {
    const TMoveList Out = ReduceWord(M, Cases[i].In);
    EXPECT_EQ(Out, Cases[i].Out) << "case " << i;
    EXPECT_EQ(WordPerm(M, Out), WordPerm(M, Cases[i].In)) << "case " << i;
  }
  EXPECT_EQ(InvertWord({{0, 1}, {2, -1}}), (TMoveList{{2, 1}, {0, -1}}));
}
