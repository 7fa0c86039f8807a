#include "analysis/uRandomState.h"

TScramble RandomScramble(const TSolver& Solver, const TStabChain& Whole, std::mt19937& Rng) {
  const TPuzzleModel& Model = Solver.Model();
  const TMoveList Back = Solver.Solve(Whole.RandomElement(Rng));
  // The solution may open with a rotation; the scramble leaves it out, which turns the whole
  // position and so reaches the same position.
  TMoveList Layer;
  for (const TAnalysisMove& M : Back)
    if (!Model.Turns[M.Turn].Rotation) Layer.push_back(M);
  TScramble S;
  S.Moves = InvertWord(Layer);
  S.State = WordPerm(Model, S.Moves);
  return S;
}
