// Mouse work in the 3D view: free view rotation, layer turns that follow the drag and snap with
// an animation, and whole-puzzle rotation about one of the puzzle's axes. The camera never
// moves: every view rotation transforms the puzzle itself.
#include <QApplication>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "geometry/uMatrix.h"
#include "model/uAxis.h"
#include "model/uFace.h"
#include "model/uPart.h"
#include "ui/uMainForm.h"
#include "ui/uMainFormGuards.h"

namespace {

// Radians per pixel of drag are this over the zoom: one radian per 80 pixels at zoom 240.
constexpr TReal kDragRadians = 3;
// A drag shorter than this many pixels neither starts a turn nor chooses an axis.
constexpr TReal kDragThreshold = 5;

template <class List, class Item>
int IndexOf(const List& Items, const Item* Wanted) {
  for (size_t i = 0; i < Items.size(); ++i)
    if (Items[i].get() == Wanted) return static_cast<int>(i);
  return -1;
}

}  // namespace

void TMainForm::pb3dMouseDown(Qt::MouseButton, TShiftState Shift, int X, int Y) {
  if (QWidget* Focused = QApplication::focusWidget(); Focused && isAncestorOf(Focused)) Focused->clearFocus();
  if (!CurrentPuzzle || FInteractiveDisabled) return;
  mx = X;
  my = Y;
  GraphicsEngine->Select(CurrentPuzzle.get(), X, Y);
  if (!TSelection::SelectedFace) return;
  if (Shift == TShiftState(ssLeft)) ColorModeClick(false);
  if (Shift == (ssShift | ssLeft)) ColorModeClick(true);
  if (Shift == TShiftState(ssLeft)) PrepareTurnsOfPress();
  const int PartNo = IndexOf(CurrentPuzzle->FParts, TSelection::SelectedPart);
  const int FaceNo = TSelection::SelectedPart ? IndexOf(TSelection::SelectedPart->Faces(), TSelection::SelectedFace) : -1;
  Log(QString("\r\nPart: %1\r\nFace: %2\r\nVertex: %3\r\n").arg(PartNo).arg(FaceNo).arg(TSelection::MouseVertexNo));
}

// The drag's axis is the one best lined up with the drag crossed with the pressed face's normal,
// a direction in the face: an axis along the normal cannot win, any other may. Those turns' first
// frames (partition and still slabs) are built now, while the user has not moved yet, instead of
// in the frame the drag waits for. The engine checks them again when the turn starts.
void TMainForm::PrepareTurnsOfPress() {
  // A cube's face has two such axes; more would make the press itself the wait.
  constexpr size_t kMaxAxes = 3;
  TPuzzle& P = *CurrentPuzzle;
  if (!FGraphicsUpdateEnabled || P.TurningState != tsFree || !TSelection::SelectedFace) return;
  const TVector Norm = TSelection::SelectedFace->GetNorm();
  const TLayerFlags Saved = TSelection::Layers;
  std::vector<std::pair<TReal, int>> Axes;
  std::vector<TLayerFlags> Layers(P.FAxes.size());
  for (int i = 0; i < static_cast<int>(P.FAxes.size()); ++i) {
    if (!P.CalcMovingLayersFromPart(i, TSelection::SelectedPart) || P.FAxes[i]->IsLayerFixed(TSelection::Layers))
      continue;
    const TReal Along = std::fabs(Norm.ScalarMult(P.FAxes[i]->Line.NormVector));
    if (Along > 0.99L) continue;
    Axes.emplace_back(Along, i);
    Layers[i] = TSelection::Layers;
  }
  TSelection::Layers = Saved;
  std::sort(Axes.begin(), Axes.end());
  if (Axes.size() > kMaxAxes) Axes.resize(kMaxAxes);
  for (const auto& [Along, AxisNo] : Axes) GraphicsEngine->PrepareTurn(AxisNo, Layers[AxisNo]);
}

void TMainForm::pb3dMouseMove(TShiftState Shift, int X, int Y) {
  if (Shift == TShiftState() && CurrentPuzzle && !FInteractiveDisabled && CurrentPuzzle->TurningState == tsFree) {
    ShowHover(X, Y);
    return;
  }
  if (!CurrentPuzzle || FInteractiveDisabled || CurrentPuzzle->TurningState == tsTurningAnimated || Shift == TShiftState())
    return;
  const int dx = X - mx, dy = my - Y;
  const bool FarEnough = std::hypot(dx, dy) > kDragThreshold;
  if (Shift == TShiftState(ssRight) || (Shift == TShiftState(ssLeft) && !TSelection::SelectedPart)) {
    RotateView(dx, dy);
    mx = X;
    my = Y;
    RepaintView();
  } else if (Shift == TShiftState(ssLeft)) {
    if (CurrentPuzzle->IsTurning())
      DragTurn(dx, dy);
    else if (FarEnough)
      StartTurn(dx, dy);
    RepaintView();
  } else if (Shift == (ssAlt | ssLeft) || Shift == TShiftState(ssMiddle)) {
    if (!CurrentPuzzle->IsTurning() && !FarEnough && CurrentPuzzle->TurningState != tsWholeRotating) return;
    if (CurrentPuzzle->TurningState == tsWholeRotating)
      DragWholeRotation(dx, dy);
    else
      StartWholeRotation(dx, dy);
    RepaintView();
  }
}

void TMainForm::pb3dMouseUp(Qt::MouseButton Button, TShiftState Shift, int, int) {
  if (!CurrentPuzzle || FInteractiveDisabled) return;
  if ((Button == Qt::LeftButton || Button == Qt::RightButton) && CurrentPuzzle->IsTurning() && Shift == TShiftState())
    FinishTurn();
  // The animation may have let a close or an open through; they wait, so the puzzle is the same.
  if (CurrentPuzzle->TurningState == tsWholeRotating && !(Shift.testFlag(ssLeft) && Shift.testFlag(ssAlt)))
    FinishWholeRotation();
  TSelection::ClearSelection();
  RepaintView();
  ShowMoves();
}

void TMainForm::RotateView(int dx, int dy) {
  const TReal Angle = std::hypot(static_cast<TReal>(dx), static_cast<TReal>(dy)) * kDragRadians / GraphicsEngine->Zoom;
  if (dx == 0 && dy == 0) return;
  TVector Axis(dy, 0, -dx);  // (dx, 0, dy) x (0, -1, 0)
  if (Axis.GetAbs() <= 1e-6) return;
  Axis.Normalize();
  TransPuzzle(TMatrix::GetRotateMatrix(Axis, -Angle));
}

void TMainForm::TransPuzzle(const T4x4Matrix& Mat) {
  FViewSinceLoad = TMatrix::Mult(FViewSinceLoad, Mat);
  CurrentPuzzle->Trans(Mat);
  if (FGraphicsUpdateEnabled) GraphicsEngine->OnPuzzleTrans(Mat);
}

void TMainForm::ChooseTurnAxis(int dx, int dy) {
  TSelection::SetMouseMotion(dx, dy);
  TSelection::AxisNo = FPuzzleScreen->GetRotateAxis(dx, dy);
  Log(QString("Axis: %1").arg(TSelection::AxisNo));
  if (TSelection::AxisNo == -1) {
    TSelection::Axis = nullptr;
    return;
  }
  TSelection::Axis = CurrentPuzzle->FAxes[TSelection::AxisNo].get();
  TSelection::RotateDirection = FPuzzleScreen->GetRotateDirection(dx, dy);
  TSelection::Angle = 0;
}

void TMainForm::StartTurn(int dx, int dy) {
  ChooseTurnAxis(dx, dy);
  if (TSelection::AxisNo == -1) return;
  TPuzzle& P = *CurrentPuzzle;
  if (!P.CalcMovingLayersFromPart(TSelection::AxisNo, TSelection::SelectedPart)) return;
  P.GetRotateAngleRange(TSelection::AxisNo, TSelection::Layers, TSelection::AngleMin, TSelection::AngleMax);
  P.BeforeTurnEvent(ttManual, TSelection::AxisNo, TSelection::Layers, TSelection::AngleMin, TSelection::AngleMax,
                    TSelection::RotateDirection);
  if (P.OnBeforeTurn) P.OnBeforeTurn(ttManual, tsFree);
  P.TurningState = tsMidTurn;
}

void TMainForm::DragTurn(int dx, int dy) {
  TReal a = (dx * TSelection::MouseMotion.x() + dy * TSelection::MouseMotion.y()) * TSelection::RotateDirection *
            kDragRadians / GraphicsEngine->Zoom;
  if (a < TSelection::AngleMin) a = TSelection::AngleMin;
  if (a > TSelection::AngleMax) a = TSelection::AngleMax;
  TPuzzle& P = *CurrentPuzzle;
  P.TransLayers(TSelection::Axis->GetRotateMatrix(a - TSelection::Angle), TSelection::AxisNo, TSelection::Layers);
  P.TurningEvent(ttManual);
  if (P.OnTurning) P.OnTurning(ttManual, tsMidTurn);
  TSelection::Angle = a;
}

void TMainForm::FinishTurn() {
  TPuzzle& P = *CurrentPuzzle;
  if (P.TurningState == tsTurningAnimated || !P.IsTurning()) return;
  TLongOperation Operation(*this);
  const TReal r = P.GetTurningAngle(TSelection::AxisNo, TSelection::Layers, TSelection::Angle, TSelection::AngleMin,
                                    TSelection::AngleMax);
  P.TurnWithAnimation(TUtils::PrivPi(r - TSelection::Angle));
  TSelection::Angle = r;
  P.EndTurn();
  TSelection::Angle = 0;
  P.TurningState = tsFree;
  ShowStatus();
}

void TMainForm::StartWholeRotation(int dx, int dy) {
  if (!TSelection::SelectedPart) return;
  ChooseTurnAxis(dx, dy);
  CurrentPuzzle->TurningState = tsWholeRotating;
}

void TMainForm::DragWholeRotation(int dx, int dy) {
  const TReal a = (dx * TSelection::MouseMotion.x() + dy * TSelection::MouseMotion.y()) * TSelection::RotateDirection *
                  kDragRadians / GraphicsEngine->Zoom;
  RotateWhole(a);
}

void TMainForm::RotateWhole(TReal Angle) {
  const TTurningState State = CurrentPuzzle->TurningState;
  if ((State != tsFree && State != tsWholeRotating) || TSelection::AxisNo == -1) return;
  TransPuzzle(CurrentPuzzle->FAxes[TSelection::AxisNo]->GetRotateMatrix(Angle - TSelection::Angle));
  TSelection::Angle = Angle;
}

void TMainForm::FinishWholeRotation() {
  if (CurrentPuzzle->TurningState != tsWholeRotating) return;
  TSelection::Angle = 0;
  CurrentPuzzle->TurningState = tsFree;
}
