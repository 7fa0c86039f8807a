// TCrazy332: a puzzle whose first four axes are switched on and off by where the middle layers
// of axes 0 and 1 stand. When the middle layer of axis 0 rests a quarter turn away from its
// start, axes 0 and 3 turn; else when that of axis 1 does, axes 1 and 3; otherwise axes 0, 1
// and 2. The state is recomputed after loading and after every turn; no data of its own.
#pragma once

#include "files/uLibrary.h"
#include "model/uPuzzle.h"

class TCrazy332 : public TPuzzle {
 public:
  void AfterLoadEvent() override;
  void AfterTurnEvent(uPuzzle::TTurningType AType) override;
  std::string ClassName() const override { return "TCrazy332"; }

 private:
  // Sets the Enabled flags of the first four axes from the two middle layers.
  void UpdateEnabledAxes();
  // How far layer 1 of the axis is from a quarter-turn position; π/2 when the axis or the layer
  // is missing, as for a layer that never turned.
  TReal QuarterDistance(int AxisNo) const;
};

const TPuzzleClass& Crazy332Class();
