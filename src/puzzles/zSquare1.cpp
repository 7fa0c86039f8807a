#include "puzzles/zSquare1.h"

#include <cmath>

#include "geometry/uUtils.h"

namespace {
// Layers with a smaller step do not turn on their own.
constexpr TReal kMinStep = 0.001;
constexpr int kScrambleAttempts = 501;

// round(2π / Step): the steps of one full turn, at least 1.
int32_t StepsPerTurn(TReal Step) {
  const TReal n = std::nearbyint(2 * kPi / Step);
  return std::isfinite(n) && n >= 1 && n < 1e6L ? static_cast<int32_t>(n) : 1;
}
}  // namespace

TReal TSquare1::StepOf(int L) const { return FAxes[0]->Layers[L]->TurningAngle(); }

bool TSquare1::ScrambleTurn(int AxisNo, int LayerNo, TReal Al) {
  const bool Turned = RotateLayer(AxisNo, LayerNo, Al, false);
  AfterTurnEvent(ttScramble);
  return Turned;
}

bool TSquare1::StraddlesSlice(int L) const {
  for (int PartNo = 0; PartNo < static_cast<int>(FParts.size()); ++PartNo) {
    const TPartPosition InLayer = GetPartPosition(0, PartNo);
    if (InLayer.iFrom != L || InLayer.iTo != L) continue;
    const TPartPosition AcrossSlice = GetPartPosition(1, PartNo);
    if (AcrossSlice.iFrom <= 0 && AcrossSlice.iTo > 0) return true;
  }
  return false;
}

bool TSquare1::SliceIsFree() const {
  for (int L = 0; L < static_cast<int>(FAxes[0]->Layers.size()); ++L)
    if (StraddlesSlice(L)) return false;
  return true;
}

bool TSquare1::Align(int L) {
  const TReal t = StepOf(L);
  // A layer that no position frees would turn for ever: one full turn of steps is enough to
  // have tried every position.
  for (int32_t Step = StepsPerTurn(t); Step > 0; --Step) {
    if (!StraddlesSlice(L)) return true;
    if (!ScrambleTurn(0, L, t)) return false;
  }
  return !StraddlesSlice(L);
}

void TSquare1::Scramble() {
  if (FAxes.size() < 2 || FAxes[0]->Layers.empty() || FAxes[1]->Layers.empty()) {
    TPuzzle::Scramble();
    return;
  }
  const int Count = static_cast<int>(FAxes[0]->Layers.size());
  for (int L = 0; L < Count; ++L)
    if (StepOf(L) > kMinStep) Align(L);

  for (int i = 0; i < kScrambleAttempts; ++i) {
    const int L = TUtils::RandomInt(Count);
    const TReal t = StepOf(L);
    if (L == FAxes[0]->TurnAxesWithLayer || t < kMinStep) continue;
    const int32_t n = StepsPerTurn(t);
    ScrambleTurn(0, L, (TUtils::RandomInt(n - 1) + 1) * t);
    // A slice turn across a straddling piece would carry that piece half out of its layer; a
    // layer that no position frees may hold such a piece even when L is aligned.
    if (Align(L) && SliceIsFree()) ScrambleTurn(1, TUtils::RandomInt(2), kPi);
  }

  for (int L = 1; L <= Count - 2; ++L) {
    const TReal t = StepOf(L);
    if (t > kMinStep) ScrambleTurn(0, L, TUtils::RandomInt(StepsPerTurn(t)) * t);
  }
}

const TPuzzleClass& Square1Class() {
  static const TPuzzleClass Class = MakePuzzleClass<TSquare1>("TSquare1");
  return Class;
}
