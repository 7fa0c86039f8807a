// TLayer: one slab of an axis, between two of its parallel cutting planes. It keeps the stops at
// which it may come to rest (relative to its start), the angle it has turned so far, the limits
// of that angle and whether it may turn at all. Owned by its TAxis.
#pragma once

#include <cstdint>
#include <vector>

#include "geometry/uReal.h"

class TLayer {
 public:
  TLayer(TReal DistanceFrom, TReal DistanceTo);

  // The regular step last given to SetTurningAngle (0: none).
  TReal TurningAngle() const { return FTurningAngle; }
  // Stores the step; a non-zero step unfixes the layer and adds the stops x·k of one full turn.
  // Raises "TLayer.SetTurningAngle: 2Pi is not divisible by <x>" when x does not divide a full turn.
  void SetTurningAngle(TReal x);
  // Adds one stop (normalised into (−π, π]) unless the layer is fixed or a stop lies within 1e-4.
  void AddAvailableAngle(TReal NewAngle);
  // Turns Angle by Delta. A layer without limits is kept within some thousand radians by whole
  // turns, so that endless turning never brings it near ±1000000, which the range reads as a limit.
  void AddAngle(TReal Delta);
  // The smallest stop, repeated every full turn, not below Al − 1e-4; Al itself without stops.
  TReal GetNextAngle(TReal Al) const;
  // The largest stop, repeated every full turn, not above Al + 1e-4; Al itself without stops.
  TReal GetPrevAngle(TReal Al) const;
  // Al lies within 1e-4 of a stop (on the circle); never true without stops.
  bool IsValidAngle(TReal Al) const;

 private:
  // Position of a stop within 1e-4 of the normalised angle A, or -1.
  int32_t FindStopNear(TReal A) const;

  TReal FTurningAngle = 0;

 public:
  // Boundaries along the axis direction, from the projection of the axis base point.
  TReal DistanceFrom;
  TReal DistanceTo;
  // A fixed layer cannot turn and refuses new stops.
  bool Fixed = true;
  // Total angle turned since the puzzle was built.
  TReal Angle = 0;
  // Stops in (−π, π], ascending, no two within 1e-4 of each other on the circle.
  std::vector<TReal> AvailableAngles;
  // Limits of Angle; the defaults mean unlimited.
  TReal MinAngle = -1000000;
  TReal MaxAngle = 1000000;
  // Carried along and persisted only.
  int32_t ConnectedLayer = -1;
};
