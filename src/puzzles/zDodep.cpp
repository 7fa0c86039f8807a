/*
 * Adds side markings to the inherited cut test; they can block further cuts but never free one.
 */
#include "puzzles/zDodep.h"

#include "model/uPuzzleUtils.h"

bool TDodep::IsCutBlocked(int AxisNo, int CutNo) {
  if (TPuzzle::IsCutBlocked(AxisNo, CutNo)) return true;
  // Cuts 0 and 1 look at the minus side, 2 and 3 at the plus side.
  switch (CutNo) {
    case 0: return TPuzzleUtils::SideHasTexture(*this, AxisNo, false, 1);
    case 1: return TPuzzleUtils::SideHasTexture(*this, AxisNo, false, 0);
    case 2: return TPuzzleUtils::SideHasTexture(*this, AxisNo, true, 0);
    case 3: return TPuzzleUtils::SideHasTexture(*this, AxisNo, true, 1);
    default: return false;
  }
}

const TPuzzleClass& DodepClass() {
  static const TPuzzleClass Class = MakePuzzleClass<TDodep>("TDodep");
  return Class;
}
