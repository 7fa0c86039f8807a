// TIrreversibleCube: a cube whose layers turn one way only, and which never turns the same axis
// twice in a row. Which variant applies is read from the puzzle's name once it is loaded.
#pragma once

#include <cstdint>

#include "files/uLibrary.h"
#include "model/uPuzzle.h"

class TIrreversibleCube : public TPuzzle {
 public:
  // Takes the variant from the header's name after the inherited set-up.
  void AfterLoadEvent() override;
  // Closes the range to the variant's directions, or to nothing after a turn of the same axis.
  void BeforeTurnEvent(uPuzzle::TTurningType AType, int AxisNo, TLayerFlags& Layers, TReal& AngleMin,
                       TReal& AngleMax, int RotateDirection) override;
  std::string ClassName() const override { return "TIrreversibleCube"; }

  // 0 irreversible 2x2x2, 1 alternating 2x2x2, 2 irreversible 3x3x3, 3 alternating 3x3x3.
  int32_t Typ = 0;
};

const TPuzzleClass& IrreversibleCubeClass();
