/*
 * Limits each turn by the puzzle's variant and its last recorded turn. Loading sets the variant
 * number from the header name, and the turn hook then derives the angle range from it.
 */
#include "puzzles/zIrreversibleCube.h"

#include <array>

namespace {

// The names a definition gives its variant, in the order of their type numbers.
const std::array<const char*, 4> kVariantNames = {"Irreversible 2x2x2", "Alternating 2x2x2",
                                                  "Irreversible 3x3x3", "Alternating 3x3x3"};

}  // namespace

void TIrreversibleCube::AfterLoadEvent() {
  TPuzzle::AfterLoadEvent();
  // A name that matches no entry leaves Typ unchanged.
  for (size_t i = 0; i < kVariantNames.size(); ++i)
    if (Header.Name == kVariantNames[i]) Typ = static_cast<int32_t>(i);
}

void TIrreversibleCube::BeforeTurnEvent(uPuzzle::TTurningType, int AxisNo, TLayerFlags& Layers, TReal& AngleMin,
                                        TReal& AngleMax, int) {
  AngleMin = 0;
  AngleMax = 0;
  // The range stays 0 to 0 when the last recorded turn was about the same axis; an empty history
  // skips this test.
  if (!UndoStack.empty() && UndoStack.back()->AxisNo == AxisNo) return;
  const TReal Quarter = kPi / 2;
  switch (Typ) {
    case 0:
      // Layer 0 alone gives 0 to 90 degrees, layer 1 alone -90 to 0, and both together -90 to 90.
      if (Flag(Layers, 0)) AngleMax = Quarter;
      if (Flag(Layers, 1)) AngleMin = -Quarter;
      break;
    // Layer 1 opens neither bound here, so the middle alone keeps 0 to 0.
    case 2:
      if (Flag(Layers, 0)) AngleMax = Quarter;
      if (Flag(Layers, 2)) AngleMin = -Quarter;
      break;
    case 1:
      AngleMin = -Quarter;
      AngleMax = Quarter;
      break;
    case 3:
      // The middle slice of the alternating 3x3x3 is locked.
      if (Flag(Layers, 0) || Flag(Layers, 2)) {
        AngleMin = -Quarter;
        AngleMax = Quarter;
      }
      break;
    default:
      break;
  }
}

const TPuzzleClass& IrreversibleCubeClass() {
  static const TPuzzleClass Class = MakePuzzleClass<TIrreversibleCube>("TIrreversibleCube");
  return Class;
}
