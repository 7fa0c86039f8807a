// TBigChop: a magnetic cube that shape-shifts along its face diagonals. Its exact stops are the
// square symmetries of the angles its diagonal cuts meet at; its scramble first mixes the cube
// with half and quarter turns while it is still a cube, then moves to random magnetic positions.
#pragma once

#include "puzzles/zMagnet.h"

class TBigChop : public TMagnet {
 public:
  TBigChop();
  void Scramble() override;
  std::string ClassName() const override { return "TBigChop"; }
};

const TPuzzleClass& TBigChopClass();
