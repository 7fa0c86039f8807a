// TSpikesGrooves: the animal cube's rules under another name; its definitions mark the pieces
// that must not meet with the same texture names.
#pragma once

#include "files/uLibrary.h"
#include "puzzles/zAnimal.h"

class TSpikesGrooves : public TAnimalCube {
 public:
  std::string ClassName() const override { return "TSpikesGrooves"; }
};

const TPuzzleClass& SpikesGroovesClass();
