// TAnimalCube: a 3x3x3 cube whose pieces carry animal pictures. A layer may turn only until a
// piece of it would meet a hostile animal in the middle ring beside it (spiders fight each
// other, the wolf eats goat and sheep, the goat eats the cabbage). The animals are read from
// the names of the face textures; the ranges are recomputed before every turn.
#pragma once

#include <array>
#include <cstdint>

#include "files/uLibrary.h"
#include "model/uPuzzle.h"

enum TAnimal : int32_t { anNone = 0, anSpider, anWolf, anGoat, anSheep, anCabbage };

class TAnimalCube : public TPuzzle {
 public:
  TAnimalCube();

  // The range of every selected layer replaces the given one; the last selected layer decides.
  void BeforeTurnEvent(uPuzzle::TTurningType AType, int AxisNo, TLayerFlags& Layers, TReal& AngleMin,
                       TReal& AngleMax, int RotateDirection) override;
  // The inherited stop, brought back into the range by quarter turns when the range was computed
  // for this turn.
  TReal GetTurningAngle(int AxisNo, const TLayerFlags& Layers, TReal Al, TReal AngleMin, TReal AngleMax) override;
  // The range belonged to the turn that just ended.
  void AfterTurnEvent(uPuzzle::TTurningType AType) override;
  std::string ClassName() const override { return "TAnimalCube"; }

  // The animal of the part's first textured face; anNone without one.
  TAnimal AnimalOfPart(int PartNo) const;
  static bool AreHostile(TAnimal A, TAnimal B);
  // Sum over the three axes of the part's first layer times 3^axis; -1 when the part reaches no
  // layer of some axis.
  int PositionCode(int PartNo) const;
  // The range of one layer of an axis into AlMin and AlMax, for the turn about to be made.
  void CalcLayerLimits(int AxisNo, int LayerNo);

  // The angles from a ring's corner (and edge) piece to the middle-ring pieces it passes.
  std::array<TReal, 7> AnglesFromCorner;
  std::array<TReal, 7> AnglesFromEdge;
  // The range computed for the current turn.
  TReal AlMax = 0;
  TReal AlMin = 0;

 private:
  // Whether AlMin and AlMax were computed for the turn in progress. The scrambler asks for its
  // stop before it runs the turn hook; a range left over from an earlier turn (or the empty one
  // of a fresh puzzle) would pull its stops to wrong places.
  bool FLimitsForTurn = false;
  using TCodeAnimals = std::array<TAnimal, 27>;
  using TRing = std::array<int, 8>;
  // The animal at every position code (a later part with the same code wins).
  TCodeAnimals AnimalsByCode() const;
  // The limits of the outer ring T turning against the middle ring M.
  void RingLimits(const TCodeAnimals& Animals, const TRing& T, const TRing& M, TReal& Min, TReal& Max) const;
};

const TPuzzleClass& AnimalCubeClass();
