// Where the colour-mode page and the debug page act on the puzzle, and how the user moves
// between the right panel's pages.
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QStackedWidget>
#include <algorithm>

#include "model/uFace.h"
#include "model/uPart.h"
#include "model/uPuzzleUtils.h"
#include "ui/uMainForm.h"

namespace {

enum TColorModeRadio { rbTurn, rbHidePart, rbRemovePart, rbHideSticker, rbFaceColor, rbChangeColor };

// A mouse-up on a page itself, not on one of its controls, moves to the next page.
class TPageBackgroundFilter : public QObject {
 public:
  TPageBackgroundFilter(QObject* Parent, std::function<void(Qt::KeyboardModifiers)> OnMouseUp)
      : QObject(Parent), FOnMouseUp(std::move(OnMouseUp)) {}

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    auto* Page = qobject_cast<QWidget*>(Watched);
    if (Page && Event->type() == QEvent::MouseButtonRelease) {
      // Labels pass their clicks on to the page; those are not on the background.
      const auto* Mouse = static_cast<QMouseEvent*>(Event);
      if (!Page->childAt(Mouse->position().toPoint())) FOnMouseUp(Mouse->modifiers());
    }
    return QObject::eventFilter(Watched, Event);
  }

 private:
  std::function<void(Qt::KeyboardModifiers)> FOnMouseUp;
};

}  // namespace

// --- Pages ---

void TMainForm::InstallPageCycling() {
  auto* Filter = new TPageBackgroundFilter(this, [this](Qt::KeyboardModifiers Modifiers) { tsNextPage(Modifiers); });
  for (QWidget* Page : {FNormalPage, FColorPage, FDebugPage}) {
    // The standard button face behind the controls, as on a tool panel.
    Page->setBackgroundRole(QPalette::Button);
    Page->setAutoFillBackground(true);
    Page->installEventFilter(Filter);
  }
}

void TMainForm::tsNextPage(Qt::KeyboardModifiers Modifiers) {
  const int Index = FRightPanel->currentIndex();
  // The normal page is where the user clicks most; a stray click there must not switch it away.
  if (Index == 0 && !(Modifiers & Qt::ShiftModifier)) return;
  FRightPanel->setCurrentIndex((Index + 1) % FRightPanel->count());
  if (FRightPanel->currentWidget() == FColorPage && GraphicsEngine) GraphicsEngine->SetPenWidth(FPenWidthBar->value());
  RepaintView();
  ShowLog();
}

void TMainForm::bReturnClick() {
  RepaintView();
  FRightPanel->setCurrentWidget(FNormalPage);
}

// --- Colour mode ---

void TMainForm::ColorModeClick(bool Combine) {
  if (!CurrentPuzzle) return;
  if (Combine) {
    CombineParts();
    return;
  }
  // The order of these tests is the order of precedence of the choices.
  if (FColorModeRadios[rbRemovePart]->isChecked())
    RemovePart();
  else if (FColorModeRadios[rbHidePart]->isChecked())
    HidePart();
  else if (FColorModeRadios[rbHideSticker]->isChecked())
    HideSticker();
  else if (FColorModeRadios[rbFaceColor]->isChecked())
    SetStickerColor();
  else if (FColorModeRadios[rbChangeColor]->isChecked())
    ChangeColor();
}

void TMainForm::ColorEditFullRefresh() {
  TSelection::ClearSelection();
  GraphicsEngine->Select(CurrentPuzzle.get(), mx, my);
  // The old last part may be gone; the part now under the mouse takes its place.
  TSelection::LastSelectedPart = TSelection::SelectedPart;
  GraphicsEngine->ReCalc();
  RepaintView();
  ShowStatus();
  // The parts themselves changed: no record says that, so the journal starts again from here.
  JournalStart();
}

void TMainForm::ColorEditShortRefresh() {
  RepaintView();
  ShowStatus();
  JournalStart();
}

void TMainForm::RemovePart() {
  TPart* Part = TSelection::SelectedPart;
  // A turn left hanging (a button released while a key was held) still moves its parts.
  if (!Part || CurrentPuzzle->IsTurning()) return;
  auto& Parts = CurrentPuzzle->FParts;
  const auto It = std::find_if(Parts.begin(), Parts.end(), [Part](const auto& P) { return P.get() == Part; });
  if (It == Parts.end()) return;
  // The selection must not point at the part once it is freed.
  TSelection::SelectedPart = nullptr;
  TSelection::SelectedFace = nullptr;
  if (TSelection::LastSelectedPart == Part) TSelection::LastSelectedPart = nullptr;
  Parts.erase(It);
  CurrentPuzzle->PositionsInvalidate();
  CurrentPuzzle->ClearState();
  ApplyPartRange();
  ColorEditFullRefresh();
}

void TMainForm::HidePart() {
  TPart* Part = TSelection::SelectedPart;
  const auto& Parts = CurrentPuzzle->FParts;
  if (std::any_of(Parts.begin(), Parts.end(), [Part](const auto& P) { return P.get() == Part; }))
    Part->SetVisible(!Part->Visible());
  ColorEditFullRefresh();
}

void TMainForm::HideSticker() {
  if (!TSelection::SelectedFace) return;
  TSelection::SelectedFace->IsStickerVisible = !TSelection::SelectedFace->IsStickerVisible;
  ColorEditShortRefresh();
}

void TMainForm::SetStickerColor() {
  TFace* Face = TSelection::SelectedFace;
  if (!Face) return;
  const QColor Chosen = AskColor(QColor::fromRgb(ModelColorToRgb(Face->Color)), "Sticker color");
  if (!Chosen.isValid()) return;
  Face->Color = RgbToModelColor(Chosen.rgb());
  ColorEditShortRefresh();
}

void TMainForm::ChangeColor() {
  const TFace* Clicked = TSelection::SelectedFace;
  if (!Clicked) return;
  const TColor Old = Clicked->Color;
  const QColor Chosen = AskColor(QColor::fromRgb(ModelColorToRgb(Old)), "Change color");
  if (!Chosen.isValid()) return;
  const TColor New = RgbToModelColor(Chosen.rgb());
  for (const auto& Part : CurrentPuzzle->FParts)
    for (const auto& Face : Part->Faces())
      if (Face->Color == Old) Face->Color = New;
  ColorEditShortRefresh();
}

void TMainForm::CombineParts() {
  TPart* First = TSelection::LastSelectedPart;
  TPart* Second = TSelection::SelectedPart;
  if (!First || !Second || First == Second || CurrentPuzzle->IsTurning()) return;
  // Both parts are freed by the merge; nothing may keep pointing at them.
  TSelection::SelectedPart = nullptr;
  TSelection::SelectedFace = nullptr;
  TSelection::LastSelectedPart = nullptr;
  if (TPuzzleUtils::CombineParts(*CurrentPuzzle, First, Second)) {
    CurrentPuzzle->ClearState();
    ApplyPartRange();
  }
  ColorEditFullRefresh();
}

// --- Part range ---

void TMainForm::SetPartRangeMax(int Max) {
  FPartRangeMax = Max;
  if (!FShowFromBar) return;
  // Positions beyond the new end are pulled back; the range is applied once, by the caller.
  const QSignalBlocker BlockFrom(FShowFromBar), BlockTo(FShowToBar);
  FShowFromBar->setMaximum(Max);
  FShowToBar->setMaximum(Max);
}

void TMainForm::ApplyPartRange() {
  if (!FShowFromBar) return;
  SetPartRangeMax(CurrentPuzzle ? static_cast<int>(CurrentPuzzle->FParts.size()) : 0);
  const int From = FShowFromBar->value(), To = FShowToBar->value();
  if (From != 0 && To != 0) {
    if (GraphicsEngine) GraphicsEngine->SetPartsFromTo(From - 1, To - 1);
    FFromToLabel->setText(QString("%1-%2").arg(From - 1).arg(To - 1));
  } else {
    if (GraphicsEngine) GraphicsEngine->SetPartsFromTo(-1, -1);
    FFromToLabel->setText("All Visible");
  }
  if (!GraphicsEngine) return;
  GraphicsEngine->ReCalc();
  RepaintView();
}

void TMainForm::tbShowFromChange() {
  // "From" drags "to" along; moving "to" applies the range through its own handler.
  if (FShowFromBar->value() == FShowToBar->value())
    ApplyPartRange();
  else
    FShowToBar->setValue(FShowFromBar->value());
}
