// TSelection: the program-wide turn and mouse state, one of each for the whole program. The
// graphics engines' picking writes the mouse fields; the main window and the puzzle's turning
// code read and write the turn fields. It holds references into the current puzzle that it
// does not own: whoever replaces or rebuilds the puzzle clears them (Clear, Reset).
#pragma once

#include <cstdint>

#include "geometry/uReal.h"
#include "geometry/uVector.h"
#include "model/uAxis.h"

class TPart;
class TFace;

class TSelection {
 public:
  TSelection() = delete;

  // The part and face the current mouse action started on.
  static inline TPart* SelectedPart = nullptr;
  static inline TFace* SelectedFace = nullptr;
  // What lies under the mouse pointer.
  static inline TPart* MousePart = nullptr;
  static inline TFace* MouseFace = nullptr;
  static inline TAxis* MouseAxis = nullptr;
  static inline int32_t MouseAxisNo = -1;
  static inline int32_t MouseVertexNo = -1;
  static inline TVector MousePoint;
  // The part of the previous selection.
  static inline TPart* LastSelectedPart = nullptr;

  // The axis of the current or last turn (-1 and none when there is none).
  static inline int32_t AxisNo = -1;
  static inline TAxis* Axis = nullptr;
  // -1, 0 or 1.
  static inline int32_t RotateDirection = 0;
  // The angle the current turn has reached so far, and its allowed range.
  static inline TReal Angle = 0;
  static inline TReal AngleMin = 0;
  static inline TReal AngleMax = 0;
  // The layers of the current turn, one flag per layer of Axis.
  static inline TLayerFlags Layers;
  // Unit direction of the mouse movement that started the turn, z = 0.
  static inline TVector MouseMotion;

  // Forgets the selected, mouse and last parts, faces and axis.
  static void Clear();
  // As Clear, but the selected part, when set, becomes the last selected part.
  static void ClearSelection();
  // The mouse part and face become the selected ones.
  static void Select();
  // A zero movement leaves the zero vector rather than a direction of not-a-numbers.
  static void SetMouseMotion(TReal dx, TReal dy);
  // Every field back to its start value, the turn fields included.
  static void Reset();
};
