// TSquare1: a puzzle of two turning layers on axis 0 with a slice (axis 1) that cuts through
// them, whose scramble keeps the slice turnable: after every turn of an axis-0 layer, that layer
// is turned on by its step until none of its pieces straddles the slice's cut. No data of its
// own.
#pragma once

#include "files/uLibrary.h"
#include "model/uPuzzle.h"

class TSquare1 : public TPuzzle {
 public:
  // Aligns every turning layer of axis 0, then 501 attempts of a layer turn, an alignment and a
  // half turn of a random slice layer (skipped while a piece straddles the slice), then a random
  // position of the middle layers of axis 0.
  // A puzzle without the two axes gets the inherited scramble.
  void Scramble() override;
  std::string ClassName() const override { return "TSquare1"; }

  // Turns layer L of axis 0 by its step until no piece lying wholly in it straddles the first
  // cut of axis 1; at most one full turn of steps. True when the cut is free.
  bool Align(int L);
  // Whether a piece lying wholly in layer L of axis 0 straddles the first cut of axis 1.
  bool StraddlesSlice(int L) const;
  // No layer of axis 0 holds a piece that straddles the first cut of axis 1.
  bool SliceIsFree() const;

 private:
  // RotateLayer without whole-puzzle turns, then the after-turn event of a scramble.
  bool ScrambleTurn(int AxisNo, int LayerNo, TReal Al);
  TReal StepOf(int L) const;
};

const TPuzzleClass& Square1Class();
