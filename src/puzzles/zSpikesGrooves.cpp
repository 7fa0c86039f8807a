/*
 * Supplies the single class record for TSpikesGrooves, built on first call.
 */
#include "puzzles/zSpikesGrooves.h"

const TPuzzleClass& SpikesGroovesClass() {
  static const TPuzzleClass Class = MakePuzzleClass<TSpikesGrooves>("TSpikesGrooves");
  return Class;
}
