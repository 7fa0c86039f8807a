#include "analysis/uRandomState.h"

TPerm RandomPosition(const TStabChain& Whole, std::mt19937& Rng) { return Whole.RandomElement(Rng); }

TMoveList MovesTo(const TSolver& Solver, const TPerm& Position) {
  const TPuzzleModel& Model = Solver.Model();
  // The way back may open with a rotation; the way there leaves it out, which turns the whole
  // position and so reaches the same position.
  TMoveList Layer;
  for (const TAnalysisMove& M : Solver.Solve(Position))
    if (!Model.Turns[M.Turn].Rotation) Layer.push_back(M);
  return InvertWord(Layer);
}

TScramble RandomScramble(const TSolver& Solver, const TStabChain& Whole, std::mt19937& Rng) {
  TScramble S;
  S.Drawn = RandomPosition(Whole, Rng);
  S.Moves = MovesTo(Solver, S.Drawn);
  S.State = WordPerm(Solver.Model(), S.Moves);
  return S;
}
