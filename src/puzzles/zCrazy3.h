// TCrazy3: a puzzle whose five-layer axes (outer circle, ring, middle, ring, outer circle)
// couple their layers according to the markings on the two sides of each axis. A side showing
// texture 0 carries its outer circle with the middle layer; an unmarked side carries circle and
// ring together. No data of its own.
#pragma once

#include "files/uLibrary.h"
#include "model/uPuzzle.h"

class TCrazy3 : public TPuzzle {
 public:
  // Widens Layers by the coupling rule; axes with other than five layers are left alone.
  void BeforeTurnEvent(uPuzzle::TTurningType AType, int AxisNo, TLayerFlags& Layers, TReal& AngleMin,
                       TReal& AngleMax, int RotateDirection) override;
  std::string ClassName() const override { return "TCrazy3"; }
};

const TPuzzleClass& Crazy3Class();
