#include "puzzles/zCrazy332.h"

#include <array>
#include <cmath>

#include "geometry/uUtils.h"

namespace {
// A middle layer closer than this to a quarter-turn position counts as standing there.
constexpr TReal kQuarterTolerance = 0.01;

enum TCrazy332State { csP, csQ, csR };

// Which of the first four axes turn in each state.
constexpr std::array<std::array<bool, 4>, 3> kEnabledAxes = {{
    {true, false, false, true},  // P: axis 0's middle layer at a quarter turn
    {false, true, false, true},  // Q: axis 1's middle layer at a quarter turn
    {true, true, true, false},   // R: neither
}};
}  // namespace

void TCrazy332::AfterLoadEvent() {
  TPuzzle::AfterLoadEvent();
  UpdateEnabledAxes();
}

void TCrazy332::AfterTurnEvent(uPuzzle::TTurningType AType) {
  TPuzzle::AfterTurnEvent(AType);
  UpdateEnabledAxes();
}

TReal TCrazy332::QuarterDistance(int AxisNo) const {
  if (AxisNo >= static_cast<int>(FAxes.size()) || FAxes[AxisNo]->Layers.size() < 2) return kPi / 2;
  const TReal Angle = FAxes[AxisNo]->Layers[1]->Angle;
  return std::fabs(std::fabs(TUtils::PrivPi(Angle)) - kPi / 2);
}

void TCrazy332::UpdateEnabledAxes() {
  TCrazy332State State = csR;
  if (QuarterDistance(0) < kQuarterTolerance)
    State = csP;
  else if (QuarterDistance(1) < kQuarterTolerance)
    State = csQ;
  // A puzzle with fewer axes gets the flags of those it has.
  for (size_t i = 0; i < kEnabledAxes[State].size() && i < FAxes.size(); ++i) FAxes[i]->Enabled = kEnabledAxes[State][i];
}

const TPuzzleClass& Crazy332Class() {
  static const TPuzzleClass Class = MakePuzzleClass<TCrazy332>("TCrazy332");
  return Class;
}
