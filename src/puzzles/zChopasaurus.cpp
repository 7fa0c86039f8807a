#include "puzzles/zChopasaurus.h"

#include <cmath>

namespace {

constexpr int kThirdTurns = 201;
constexpr int kMagneticSteps = 1001;

}  // namespace

TChopasaurus::TChopasaurus() {
  // c is half the angle between two cuts that meet on a face of the dodecahedral core.
  const TReal c = 2 * std::atan((std::sqrt(TReal(5)) - 2) / std::sqrt(TReal(3)));
  for (TReal x : {TReal(0), 2 * c, kPi / 3, kPi / 3 - c}) AddSixFoldFamily(x);
}

void TChopasaurus::Scramble() {
  if (FAxes.empty()) return;
  if (IsStartShape()) RandomLayerTurns(kThirdTurns, [] { return (TUtils::RandomInt(2) + 1) * 2 * kPi / 3; });
  for (int i = 0; i < kMagneticSteps; ++i) MagneticSelectionStep();
}

const TPuzzleClass& TChopasaurusClass() {
  static const TPuzzleClass Class = MakePuzzleClass<TChopasaurus>("TChopasaurus");
  return Class;
}
