// TMagnet: puzzles without a fixed turning step. A released turn stops where a plane of the
// turning pieces' unstickered faces meets a plane of the standing pieces' unstickered faces, as
// though the pieces were held by magnets, and a stop close to an exact angle of the class's table
// is corrected to that angle. The class also owns the shape the puzzle was loaded in (its count of
// unique sticker planes), which its scramble compares against, and the magnetic scramble step its
// subclasses share. It owns its angle table; the scramble uses the program's random generator.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "files/uLibrary.h"
#include "geometry/uPlane.h"
#include "geometry/uUtils.h"
#include "model/uPuzzle.h"

class TMagnet : public TPuzzle {
 public:
  TMagnet() = default;

  // Records the axis count and the shape as loaded, unless they came from a saved state.
  void AfterLoadEvent() override;
  // The angle that brings the turning group to the magnetic position nearest to Al (or nearest
  // to Al + AngleOffset during a scramble); Al itself when no pair of planes can ever align.
  // The range is not consulted: a magnetic stop is where the pieces fit, whatever the layers say.
  TReal GetTurningAngle(int AxisNo, const TLayerFlags& Layers, TReal Al, TReal AngleMin, TReal AngleMax) override;
  void Scramble() override;
  void AfterLoadFromStreamEvent(TStreamReadWrite& Stream) override;
  void AfterSaveToStreamEvent(TStreamReadWrite& Stream) override;
  std::string ClassName() const override { return "TMagnet"; }

  // Adds A (normalised into (−π, π]) unless a stored angle lies within 1e-4; keeps the table ascending.
  void AddAvailableAngle(TReal A);
  // The first stored angle within 0.01 of A on the circle; else A normalised.
  TReal SnapToAvailable(TReal A) const;
  // The current shape has as many unique sticker planes as the shape the puzzle was loaded in.
  bool IsStartShape() const;

  int32_t AxesCount() const { return FAxesCount; }
  int32_t UniquePlanes() const { return FUniquePlanes; }

  // The correction the search prefers when several magnetic positions exist; 0 except inside a
  // scramble step, where a random value makes the step land on a random position.
  TReal AngleOffset = 0;
  // Exact stops, ascending in (−π, π], no two within 1e-4.
  std::vector<TReal> AvailableAngles;

 protected:
  // What excludes an axis from a magnetic scramble step.
  enum TStepGuard {
    sgCutBlocked,    // the cut above layer 0 cannot turn
    sgLayerOneMoves  // layer 0 alone drags layer 1 along
  };
  // Count times: a turn of layer Random (2) of a random axis by the angle Angle () gives.
  template <class TAngleFn>
  void RandomLayerTurns(int Count, TAngleFn Angle) {
    for (int i = 0; i < Count && !FAxes.empty(); ++i) {
      const int AxisNo = RandomAxis();
      const int LayerNo = TUtils::RandomInt(2);
      RotateLayer(AxisNo, LayerNo, Angle(), false);
    }
  }
  // One scramble step to a random magnetic position of layer 0 of a random axis. When that layer
  // carries the axes along, layer 1 turns the other way instead, so the axes stay where they are.
  void MagneticStep(TStepGuard Guard);
  // The same step turning exactly the layers layer 0 drags along.
  void MagneticSelectionStep();
  // x, −x, x + π/2, π/2 − x, x + π, π − x, x − π/2, −π/2 − x: the stops of a square's symmetries.
  void AddEightFoldFamily(TReal x);
  // x, −x, x + 2π/3, 2π/3 − x, x + 4π/3, 4π/3 − x: the stops of a triangle's symmetries.
  void AddSixFoldFamily(TReal x);
  int RandomAxis() const { return TUtils::RandomInt(static_cast<int32_t>(FAxes.size())); }

 private:
  // The planes of the unstickered faces of one group of parts, oriented along N.
  std::vector<TPlane> CollectPlanes(const std::vector<const TPart*>& Group, const TVector& N) const;
  // The signed rotation about the axis that carries M onto F.
  static TReal CorrectionAngle(const TPlane& M, const TPlane& F, const TVector& N);
  // A random preferred correction in [−π, π).
  static TReal RandomOffset();

  int32_t FAxesCount = 0;
  int32_t FUniquePlanes = 0;
  // The two values above came from a saved state and must survive the load's AfterLoadEvent.
  bool FRestored = false;
};

const TPuzzleClass& TMagnetClass();
