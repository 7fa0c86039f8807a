/*
 * Moves are kept as a turn index and a number of stops; their permutations come from powers of the
 * turn's permutation, composed in word order. Shortening merges each move into the trailing run of
 * its axis, then sorts each run by turn. On the way out a move becomes axis, layers and amount,
 * for the printer or for the puzzle. No state is kept here, but a move's Turn must be a valid
 * index into the model passed with it.
 */
#include "analysis/uAnalysisMoves.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "analysis/uPuzzleModel.h"
#include "notation/uNotation.h"
#include "notation/uNotationPrinter.h"
#include "notation/uNotationTurns.h"

namespace {

// Amounts into (-order/2, order/2]: the shorter way round, a half turn positive.
int32_t Normalized(int32_t Amount, int32_t Order) {
  // The remainder of a negative number is negative in C++, hence the second step: with order 4, -1
  // becomes 3 here and -1 again below.
  int32_t k = ((Amount % Order) + Order) % Order;
  if (k > Order / 2) k -= Order;
  return k;
}

// Adds Move to the end of Out, merging it with a move of the same turn within the trailing run
// of moves on its axis.
void Push(const TPuzzleModel& Model, TMoveList& Out, const TAnalysisMove& Move) {
  const int32_t Axis = Model.Turns[Move.Turn].AxisNo;
  for (size_t i = Out.size(); i-- > 0;) {
    if (Model.Turns[Out[i].Turn].AxisNo != Axis) break;
    // Turns of one axis commute, so the search may step over other turns of the run to reach an
    // equal one.
    if (Out[i].Turn != Move.Turn) continue;
    const int32_t k = Normalized(Out[i].Amount + Move.Amount, Model.Turns[Move.Turn].Order);
    // Erasing can bring an earlier run back to the end: after U R, the move R' leaves U, which a
    // following U' then cancels.
    if (k == 0)
      Out.erase(Out.begin() + static_cast<long>(i));
    else
      Out[i].Amount = k;
    return;
  }
  Out.push_back(Move);
}

}  // namespace

TMoveList AllLayerMoves(const TPuzzleModel& Model) {
  TMoveList Moves;
  for (size_t t = 0; t < Model.Turns.size(); ++t) {
    const TBasicTurn& Turn = Model.Turns[t];
    if (Turn.Rotation) continue;
    for (int32_t k = 1; k <= Turn.Order / 2; ++k) {
      Moves.push_back({static_cast<int32_t>(t), k});
      if (2 * k != Turn.Order) Moves.push_back({static_cast<int32_t>(t), -k});
    }
  }
  return Moves;
}

TPerm MovePerm(const TPuzzleModel& Model, const TAnalysisMove& Move) {
  return PermPower(Model.Turns[Move.Turn].Perm, Move.Amount);
}

TPerm WordPerm(const TPuzzleModel& Model, const TMoveList& Moves) {
  TPerm P = IdentityPerm(Model.Degree());
  for (const TAnalysisMove& M : Moves) P = Compose(P, MovePerm(Model, M));
  return P;
}

TMoveList InvertWord(const TMoveList& Moves) {
  TMoveList Out(Moves.rbegin(), Moves.rend());
  // A half turn of order 4 goes from 2 to -2, outside the range Normalized gives; ReduceWord
  // brings it back to 2.
  for (TAnalysisMove& M : Out) M.Amount = -M.Amount;
  return Out;
}

TMoveList ReduceWord(const TPuzzleModel& Model, const TMoveList& Moves) {
  TMoveList Out;
  for (const TAnalysisMove& M : Moves) {
    TAnalysisMove N = M;
    N.Amount = Normalized(M.Amount, Model.Turns[M.Turn].Order);
    if (N.Amount != 0) Push(Model, Out, N);
  }
  // One order within each run of an axis, so that equal words compare equal.
  for (size_t i = 0; i < Out.size();) {
    size_t j = i + 1;
    while (j < Out.size() && Model.Turns[Out[j].Turn].AxisNo == Model.Turns[Out[i].Turn].AxisNo) ++j;
    // Push leaves each turn at most once in a run, so sorting by turn alone gives a single
    // possible order.
    std::sort(Out.begin() + static_cast<long>(i), Out.begin() + static_cast<long>(j),
              [](const TAnalysisMove& A, const TAnalysisMove& B) { return A.Turn < B.Turn; });
    i = j;
  }
  return Out;
}

size_t LayerMoveCount(const TPuzzleModel& Model, const TMoveList& Moves) {
  return static_cast<size_t>(
      std::count_if(Moves.begin(), Moves.end(), [&](const TAnalysisMove& M) { return !Model.Turns[M.Turn].Rotation; }));
}

TMove ToNotationMove(const TPuzzleModel& Model, const TNotation& Notation, const TAnalysisMove& Move) {
  const TBasicTurn& Turn = Model.Turns[Move.Turn];
  TMove Out{Turn.AxisNo, Turn.Layers, Move.Amount, TMoveUnit::Stop};
  const TReal Quarters = Turn.Angle / (kPi / 2);
  // The angle is floating point, hence the tolerance. A half-turn stop counts as 2 quarters, so
  // the amount doubles; a 45 degree stop gives 0.5 and stays in stops.
  if (Notation.IsCube() && std::fabs(Quarters - std::nearbyint(Quarters)) < 1e-6) {
    Out.Unit = TMoveUnit::Quarter;
    Out.Amount = Move.Amount * static_cast<int32_t>(std::nearbyint(Quarters));
  }
  return Out;
}

TMoveSequence ToNotationSequence(const TPuzzleModel& Model, const TNotation& Notation, const TMoveList& Moves) {
  TMoveSequence Sequence;
  for (const TAnalysisMove& M : Moves) {
    TMove Move = ToNotationMove(Model, Notation, M);
    // A half turn goes either way: the way its name writes without a prime.
    if (2 * std::abs(M.Amount) == Model.Turns[M.Turn].Order) {
      TMove Other = Move;
      Other.Amount = -Move.Amount;
      // Only a strictly shorter text wins, so on a tie the sign of the given move stays.
      if (PrintMove(Notation, Other).size() < PrintMove(Notation, Move).size()) Move = Other;
    }
    Sequence.push_back(LeafNode(Move));
  }
  return Sequence;
}

bool ApplyAnalysisMove(TPuzzle& Puzzle, const TPuzzleModel& Model, const TAnalysisMove& Move) {
  const TBasicTurn& Turn = Model.Turns[Move.Turn];
  return ApplyMove(Puzzle, TMove{Turn.AxisNo, Turn.Layers, Move.Amount, TMoveUnit::Stop});
}
