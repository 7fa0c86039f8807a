// TTurn: one entry of the puzzle's undo or redo history (or of a list being read from a file):
// which layers of which axis moved, and by how much. Owned by the list that holds it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "geometry/uReal.h"
#include "model/uAxis.h"

class TPart;

// The numbers are stored in files.
enum TTurningType : int32_t { ttyNone = 0, ttyLayerTurn = 1, ttyPartsMove = 2 };

class TTurn {
 public:
  TTurningType typ = ttyNone;
  int32_t AxisNo = 0;
  // The moved layers after the layer closure, one flag per layer the axis had at the time.
  TLayerFlags Layers;
  // Rotation of a layer turn, counter-clockwise about the axis direction.
  TReal Angle = 0;
  // Amount of a parts move; such turns are stored, never performed.
  TReal Distance = 0;
  // Not owned, never filled, not persisted.
  std::vector<std::unique_ptr<TPart>>* Parts = nullptr;

  bool operator==(const TTurn&) const = default;
};
