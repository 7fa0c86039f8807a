// TChopasaurus: a magnetic puzzle with three-fold turns. Its exact stops are the triangle
// symmetries of the angles its cuts meet at; its scramble first mixes it by third turns while it
// still has its start shape, then moves to random magnetic positions.
#pragma once

#include "puzzles/zMagnet.h"

class TChopasaurus : public TMagnet {
 public:
  TChopasaurus();
  void Scramble() override;
  std::string ClassName() const override { return "TChopasaurus"; }
};

const TPuzzleClass& TChopasaurusClass();
