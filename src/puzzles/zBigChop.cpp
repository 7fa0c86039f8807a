#include "puzzles/zBigChop.h"

#include <cmath>

namespace {

constexpr int kHalfTurns = 201;
constexpr int kQuarterTurns = 1001;
constexpr int kMagneticSteps = 2001;

}  // namespace

TBigChop::TBigChop() {
  // arctan 2 is where a face diagonal cut of the 1 × 2 rectangle lies; arcsin (2/3) where two
  // such cuts cross on neighbouring faces. Their sums, differences and doubles are the other
  // angles the pieces can meet at.
  const TReal a = std::atan(TReal(2));
  const TReal b = std::asin(TReal(2) / 3);
  for (TReal x : {TReal(0), a, b, a - b, a + b, 2 * a, 2 * b}) AddEightFoldFamily(x);
}

void TBigChop::Scramble() {
  if (FAxes.empty()) return;
  if (IsStartShape()) RandomLayerTurns(kHalfTurns, [] { return kPi; });
  RandomLayerTurns(kQuarterTurns, [] { return kPi / 2; });
  for (int i = 0; i < kMagneticSteps; ++i) MagneticStep(sgLayerOneMoves);
}

const TPuzzleClass& TBigChopClass() {
  static const TPuzzleClass Class = MakePuzzleClass<TBigChop>("TBigChop");
  return Class;
}
