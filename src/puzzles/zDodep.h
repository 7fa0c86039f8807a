// TDodep: a puzzle whose cuts are blocked by the markings on the sides of their axis. Each axis
// has four cuts; texture 1 on the minus side blocks cut 0, texture 0 there blocks cut 1, texture
// 0 on the plus side blocks cut 2 and texture 1 there cut 3. No data of its own.
#pragma once

#include "files/uLibrary.h"
#include "model/uPuzzle.h"

class TDodep : public TPuzzle {
 public:
  // The inherited test, then the markings.
  bool IsCutBlocked(int AxisNo, int CutNo) override;
  std::string ClassName() const override { return "TDodep"; }
};

const TPuzzleClass& DodepClass();
