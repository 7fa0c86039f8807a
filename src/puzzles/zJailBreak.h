// TJailBreakCube: a cube with key pieces and barred windows. A slice may turn only while a key
// looks out of that side of the axis; a window shows open bars while some key looks the same
// way and closed bars otherwise. Keys and windows are faces marked by texture: texture 0 is the
// key, textures 1 (closed) and 2 (open) the bars. The face lists point into the puzzle's parts
// and are rebuilt after every load.
#pragma once

#include <vector>

#include "files/uLibrary.h"
#include "model/uPuzzle.h"

class TJailBreakCube : public TPuzzle {
 public:
  // Collects the bar and key faces after the inherited set-up, then shows the bars.
  void AfterLoadEvent() override;
  // Also forgets the face lists: the parts they point into are about to go.
  void ClearHeader() override;
  // A cut is free exactly when a key looks along the axis (cut 1) or against it (any other cut).
  bool IsCutBlocked(int AxisNo, int CutNo) override;
  // Closes the open bars that the turn will carry away from their key.
  void BeforeTurnEvent(uPuzzle::TTurningType AType, int AxisNo, TLayerFlags& Layers, TReal& AngleMin,
                       TReal& AngleMax, int RotateDirection) override;
  void AfterTurnEvent(uPuzzle::TTurningType AType) override;
  std::string ClassName() const override { return "TJailBreakCube"; }

  // Every bar closed, then open where some key face looks the same way.
  void UpdateBars();

  std::vector<TFace*> FJailBreakFaces;
  std::vector<TFace*> FKeyFaces;
};

const TPuzzleClass& JailBreakCubeClass();
