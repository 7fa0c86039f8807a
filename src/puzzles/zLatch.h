// TLatch: a cube with latch pieces. A latch sticks out of its piece across a cut; turning the
// layer next to it in the latch's blocking direction drags the latch's layer along, and a turn
// that would drag the whole puzzle (or drag where dragging is not allowed) is blocked. Latches
// are faces whose texture name contains "Lock CW" or "Lock CCW"; the face lists point into the
// puzzle's parts and are rebuilt after every load.
#pragma once

#include <vector>

#include "files/uLibrary.h"
#include "model/uPuzzle.h"

class TLatch : public TPuzzle {
 public:
  // Collects the latch faces and measures how far a latch reaches behind its face.
  void AfterLoadEvent() override;
  // Also forgets the face lists: the parts they point into are about to go.
  void ClearHeader() override;
  // Widens a drag or scramble turn by the layers latches drag along; blocks the directions in
  // which they cannot be dragged.
  void BeforeTurnEvent(uPuzzle::TTurningType AType, int AxisNo, TLayerFlags& Layers, TReal& AngleMin,
                       TReal& AngleMax, int RotateDirection) override;
  // Single layers turned by one step, each only when no latch holds it on either side.
  void Scramble() override;
  std::string ClassName() const override { return "TLatch"; }

  // Whether a latch catching turns in direction Dir (1: the counter-clockwise latches) lies on
  // Plane, either way round.
  bool LatchOn(int Dir, const TPlane& Plane) const;
  // Adds to Layers of axis AxisNo the layers the latches drag along in direction Dir. False when
  // a latch would drag but Apply is false, when the widened layers are fixed, or when the whole
  // axis would turn; Layers changes only when the answer is true and Apply is set.
  bool WidenByLatches(int AxisNo, int Dir, TLayerFlags& Layers, bool Apply) const;

  std::vector<TFace*> FCWFaces;
  std::vector<TFace*> FCCWFaces;
  // How far the first latch reaches behind its face (0 or negative).
  TReal FLatchDistance = 0;
};

const TPuzzleClass& LatchClass();
