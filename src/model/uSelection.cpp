/*
 * Resets and updates the shared turn and mouse state; the wider resets build on Clear, and
 * ClearSelection carries one pointer across it.
 */
#include "model/uSelection.h"

void TSelection::Clear() {
  SelectedPart = nullptr;
  SelectedFace = nullptr;
  MousePart = nullptr;
  MouseFace = nullptr;
  MouseAxis = nullptr;
  MouseAxisNo = -1;
  MouseVertexNo = -1;
  LastSelectedPart = nullptr;
}

void TSelection::ClearSelection() {
  // Read before Clear wipes both fields. With nothing selected the earlier last part is kept, so a
  // second call does not lose it.
  TPart* Last = SelectedPart != nullptr ? SelectedPart : LastSelectedPart;
  Clear();
  LastSelectedPart = Last;
}

void TSelection::Select() {
  SelectedPart = MousePart;
  SelectedFace = MouseFace;
}

void TSelection::SetMouseMotion(TReal dx, TReal dy) {
  MouseMotion = TVector(dx, dy, 0);
  if (MouseMotion.SumOfSquares() > 0) MouseMotion.Normalize();
}

void TSelection::Reset() {
  Clear();
  MousePoint = TVector();
  AxisNo = -1;
  Axis = nullptr;
  RotateDirection = 0;
  Angle = 0;
  AngleMin = 0;
  AngleMax = 0;
  Layers.clear();
  MouseMotion = TVector();
}
