#include "analysis/uRandomState.h"

#include <unordered_map>

TPerm RandomPosition(const TStabChain& Whole, std::mt19937& Rng) { return Whole.RandomElement(Rng); }

TMoveList MovesTo(const TSolver& Solver, const TPerm& Position) {
  const TPuzzleModel& Model = Solver.Model();
  // The way back W ends in the solved puzzle turned whole by some rotation r: Position, W is r.
  // So r, W backwards, r back reaches Position turned whole, and each of its moves is a layer
  // move seen through r (rotations map layers onto layers); the rotations among them come last
  // and only turn the whole puzzle, so they are left out.
  const TMoveList Back = Solver.Solve(Position);
  const TPerm R = Compose(Position, WordPerm(Model, Back));
  const TPerm RInv = Inverse(R);
  std::unordered_map<TPerm, TAnalysisMove, TPermHash> MoveOfPerm;
  for (const TAnalysisMove& M : AllLayerMoves(Model)) MoveOfPerm.emplace(MovePerm(Model, M), M);
  TMoveList Moves;
  for (const TAnalysisMove& M : InvertWord(Back)) {
    if (Model.Turns[M.Turn].Rotation) continue;
    if (IsIdentity(R)) {
      Moves.push_back(M);
      continue;
    }
    Moves.push_back(MoveOfPerm.at(Compose(Compose(R, MovePerm(Model, M)), RInv)));
  }
  return Moves;
}

TScramble RandomScramble(const TSolver& Solver, const TStabChain& Whole, std::mt19937& Rng) {
  TScramble S;
  S.Drawn = RandomPosition(Whole, Rng);
  S.Moves = MovesTo(Solver, S.Drawn);
  S.State = WordPerm(Solver.Model(), S.Moves);
  return S;
}
