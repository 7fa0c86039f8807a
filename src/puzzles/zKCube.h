// TKCube: a puzzle that builds the standard 3x3x3 cube of edge 1 by itself when its definition
// brings no pieces: one coloured block, three quarter-turn axes along x, y and z cut at ±1/6,
// split along them with the uncoloured core removed. A definition with pieces is kept as it is.
// No data of its own.
#pragma once

#include "files/uLibrary.h"
#include "model/uPuzzle.h"

class TKCube : public TPuzzle {
 public:
  // Builds the cube when there is no part, then the inherited set-up.
  void AfterLoadEvent() override;
  std::string ClassName() const override { return "TKCube"; }

 private:
  void BuildStandardCube();
};

const TPuzzleClass& KCubeClass();
