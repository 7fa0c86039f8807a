#include "puzzles/zCrazy3.h"

#include "model/uPuzzleUtils.h"

namespace {
// The rule speaks of exactly these five layers.
constexpr size_t kCrazyLayers = 5;
// The texture that marks a side.
constexpr int32_t kMarkTexture = 0;
}  // namespace

void TCrazy3::BeforeTurnEvent(uPuzzle::TTurningType AType, int AxisNo, TLayerFlags& Layers, TReal& AngleMin,
                              TReal& AngleMax, int RotateDirection) {
  TPuzzle::BeforeTurnEvent(AType, AxisNo, Layers, AngleMin, AngleMax, RotateDirection);
  if (Layers.size() != kCrazyLayers) return;
  const bool MinusMarked = TPuzzleUtils::SideHasTexture(*this, AxisNo, false, kMarkTexture);
  const bool PlusMarked = TPuzzleUtils::SideHasTexture(*this, AxisNo, true, kMarkTexture);
  // A marked circle is fastened to the middle layer, so turning it turns the middle.
  if ((MinusMarked && Layers[0]) || (PlusMarked && Layers[4])) Layers[2] = true;
  if (MinusMarked) {
    Layers[0] = Layers[2];
  } else {
    const bool Either = Layers[0] || Layers[1];
    Layers[0] = Either;
    Layers[1] = Either;
  }
  if (PlusMarked) {
    Layers[4] = Layers[2];
  } else {
    const bool Either = Layers[3] || Layers[4];
    Layers[3] = Either;
    Layers[4] = Either;
  }
}

const TPuzzleClass& Crazy3Class() {
  static const TPuzzleClass Class = MakePuzzleClass<TCrazy3>("TCrazy3");
  return Class;
}
